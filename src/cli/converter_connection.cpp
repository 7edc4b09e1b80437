#include "cli/converter_connection.h"

#include "backends/make_bridge.h"
#include "cli/advice_words.h"
#include "vocabulary/i2c_speed.h"

namespace cv1::cli {

ConnectedConverter connectConverter(const BridgeChoice& choice, const std::string& traceFile) {
    std::unique_ptr<Clock> clock = clockFor(choice);
    std::unique_ptr<Bridge> bridge = makeBridge(choice, *clock, {traceFile});
    ConnectedConverter converter{std::make_unique<ConverterSession>(std::move(clock), std::move(bridge)), {}};
    try {
        converter.connection = converter.session->connect(DefaultSpeedPosition, choice.device());
    } catch (const NoBridgeError& error) {
        throw Worded(error);
    }
    return converter;
}

}  // namespace cv1::cli
