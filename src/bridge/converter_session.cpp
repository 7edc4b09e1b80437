#include "bridge/converter_session.h"

#include <utility>

namespace cv1 {

ConverterSession::ConverterSession(std::unique_ptr<Clock> clock, std::unique_ptr<Bridge> bridge)
    : clock_(std::move(clock)), bridge_(std::move(bridge)), bus_(*bridge_, cells_, *clock_) {}

bool ConverterSession::start(std::string baseCaption, std::uint32_t index) {
    const bool opened = StartBridge(bus_, index);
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

ConnectionChange ConverterSession::connect(std::uint32_t speedPosition, std::uint32_t index) {
    start(BaseCaptionText, index);
    ConnectionChange change;
    if (cells_.ChipVersion.load() != 0) change = connectionRound(speedPosition);
    if (cells_.ChipVersion.load() == 0) {
        const std::string problem = bridge_->loadProblem();
        throw NoBridgeError(problem.empty() ? "no bridge answers; check that the USB-I2C bridge is plugged in"
                                            : "no bridge answers: " + problem);
    }
    return change;
}

DeviceResult ConverterSession::reset() {
    if (!arbiter_.holding(ConverterWork::Operation))
        throw std::logic_error("a reset was asked for without holding the converter");
    auto lock = bus_.exclusive();
    // Nothing else tells the operator that the converter kept running.
    if (!bus_.ResetPulse(cells_.ModelFlag.load())) return DeviceResult::failure(ResetRefusedByBridgeText);
    return DeviceResult::success();
}

}  // namespace cv1
