#include "cli/device_session.h"

#include <iostream>

#include "backends/make_bridge.h"
#include "vocabulary/i2c_speed.h"

namespace cv1::cli {

ConnectedConverter connectConverter(const GlobalOptions& options) {
    ConnectedConverter converter = connectConverter(options.bridge, options.traceFile);
    if (converter.connection.notice) std::cerr << *converter.connection.notice << '\n';
    return converter;
}

ConnectedConverter connectConverter(const BridgeChoice& choice, const std::string& traceFile) {
    std::unique_ptr<Clock> clock = clockFor(choice);
    std::unique_ptr<Bridge> bridge = makeBridge(choice, *clock, {traceFile});
    ConnectedConverter converter{std::make_unique<ConverterSession>(std::move(clock), std::move(bridge)), {}};
    converter.connection = converter.session->connect(DefaultSpeedPosition, choice.device());
    return converter;
}

void requireSuccess(const DeviceResult& result) {
    if (!result.succeeded()) throw DeviceWorkFailed(result.text);
}

}  // namespace cv1::cli
