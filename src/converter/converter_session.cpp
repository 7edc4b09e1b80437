#include "converter/converter_session.h"

#include <utility>

namespace cv1 {

namespace {

// A bridge that let itself be opened is plugged in: telling its operator to
// plug it in would send them the wrong way. A reason from the bridge (a
// CH341 that stopped answering while it was opened, one that was refused)
// shows it is there as well.
NoBridgeError noBridge(bool opened, const std::string& problem) {
    if (!opened && problem.empty()) return {"no bridge answers; check that the USB-I2C bridge is plugged in", false};
    if (problem.empty())
        return {"no bridge answers: a bridge is plugged in but does not answer; unplug it and plug it in again", true};
    return {"no bridge answers: " + problem, true};
}

}  // namespace

ConverterSession::ConverterSession(std::unique_ptr<Clock> clock, std::unique_ptr<Bridge> bridge,
                                   std::uint32_t deviceIndex)
    : clock_(std::move(clock)), bridge_(std::move(bridge)), bus_(*bridge_, cells_, *clock_, deviceIndex) {}

bool ConverterSession::start(std::string baseCaption) {
    const bool opened = StartBridge(bus_);
    monitor_.emplace(bus_, std::move(baseCaption));
    return opened;
}

ConnectionChange ConverterSession::connectionRound(std::uint32_t speedPosition) {
    if (!monitor_) return {};
    const bool removal = cells_.DeviceNotifyState.load() != DeviceEvent::Arrived;
    const ConverterGrant grant =
        arbiter_.tryBegin(removal ? ConverterWork::ConnectionRemoval : ConverterWork::ConnectionArrival);
    if (!grant) return {};
    ConnectionChange change = monitor_->tick(speedPosition);
    // A bridge that gave up during the connection sequence counts as absent
    // until it arrives again.
    if (!removal && cells_.DeviceNotifyState.load() == DeviceEvent::Removed) cells_.ChipVersion.store(0);
    if (change.acted) cells_.ReportedModel.store(change.model);
    if (change.model) cells_.ModelFlag.store(*change.model);
    return change;
}

std::optional<DeviceEvent> ConverterSession::lastNotifyState() const {
    return monitor_ ? monitor_->lastNotifyState() : std::nullopt;
}

bool ConverterSession::applySpeed(std::uint32_t speedPosition) {
    const ConverterGrant grant = arbiter_.tryBegin(ConverterWork::SpeedChange);
    if (!grant) return false;
    ApplySpeed(bus_, speedPosition);
    return true;
}

ConnectionChange ConverterSession::connect(std::uint32_t speedPosition) {
    const bool opened = start(BaseCaptionText);
    ConnectionChange change;
    if (cells_.ChipVersion.load() != 0) change = connectionRound(speedPosition);
    if (cells_.ChipVersion.load() == 0) throw noBridge(opened, bridge_->loadProblem());
    return change;
}

DeviceResult ConverterSession::reset() {
    if (!arbiter_.holding(ConverterWork::Operation))
        throw std::logic_error("a reset was asked for without holding the converter");
    auto lock = bus_.exclusive();
    // Nothing else tells the operator that the converter kept running.
    if (!bus_.ResetPulse(cells_.ModelFlag.load())) return DeviceResult::failure(ResetRefusedByBridgeText);
    // Restarted, it runs what its flash holds now, which may be other
    // firmware than the connection round read, or none.
    cells_.ConverterRestarted.store(true);
    return DeviceResult::success();
}

}  // namespace cv1
