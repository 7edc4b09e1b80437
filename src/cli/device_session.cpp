#include "cli/device_session.h"

#include <iostream>

#include "backends/make_bridge.h"
#include "transfer/transfer_texts.h"

namespace cv1::cli {

namespace {
constexpr std::uint32_t DefaultSpeedPosition = 1;  // 100 kHz, the program's default
}  // namespace

std::unique_ptr<Clock> clockFor(const std::string& bridgeSpec) {
    if (keepsSimulatedTime(bridgeSpec)) return std::make_unique<SimulatedClock>();
    return std::make_unique<SystemClock>();
}

ConnectedConverter connectConverter(const GlobalOptions& options) {
    ConnectedConverter converter = connectConverter(options.bridgeSpec, options.traceFile);
    if (converter.connection.notice) std::cerr << *converter.connection.notice << '\n';
    return converter;
}

ConnectedConverter connectConverter(const std::string& bridgeSpec, const std::string& traceFile) {
    std::unique_ptr<Clock> clock = clockFor(bridgeSpec);
    std::unique_ptr<Bridge> bridge = makeBridge(bridgeSpec, *clock, {traceFile});
    ConnectedConverter converter{std::make_unique<ConverterSession>(std::move(clock), std::move(bridge)), {}};
    converter.connection = converter.session->connect(DefaultSpeedPosition, bridgeIndexOf(bridgeSpec));
    return converter;
}

void requireSuccess(const DeviceResult& result) {
    if (!result.succeeded()) throw DeviceWorkFailed(transfer::CommandLineWording(result.text));
}

}  // namespace cv1::cli
