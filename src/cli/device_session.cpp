#include "cli/device_session.h"

#include "bridge/firmware_version.h"
#include "backends/make_bridge.h"

namespace cv1::cli {

namespace {
constexpr std::uint32_t DefaultSpeedPosition = 1;  // 100 kHz, the program's default

std::unique_ptr<Clock> clockFor(const std::string& bridgeSpec) {
    if (isSimulatedBridge(bridgeSpec)) return std::make_unique<SimulatedClock>();
    return std::make_unique<SystemClock>();
}
}  // namespace

DeviceSession::DeviceSession(const GlobalOptions& options)
    : clock_(clockFor(options.bridgeSpec)),
      bridge_(makeBridge(options.bridgeSpec, *clock_, {options.traceFile})),
      bus_(*bridge_, cells_, *clock_) {}

ConnectionChange DeviceSession::connect() {
    StartBridge(bus_);
    ConnectionChange change;
    if (cells_.ChipVersion.load() != 0) {
        ConnectionMonitor monitor(bus_, BaseCaptionText);
        change = monitor.tick(DefaultSpeedPosition);
    }
    // A bridge that gave up during the connection sequence counts as absent.
    if (cells_.DeviceNotifyState.load() == DeviceEvent::Removed) cells_.ChipVersion.store(0);
    if (cells_.ChipVersion.load() == 0) {
        const std::string problem = bridge_->loadProblem();
        throw NoBridgeError(problem.empty() ? "no bridge answers; check that the USB-I2C bridge is plugged in"
                                            : "no bridge answers: " + problem);
    }
    if (change.model) cells_.ModelFlag.store(*change.model);
    return change;
}

}  // namespace cv1::cli
