#include "converter/converter_bus.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "converter/model_description.h"
#include "converter/register_map.h"

namespace cv1 {

namespace {
constexpr std::uint32_t ResetPin = 0x400;  // pin bit 10
constexpr std::uint32_t ResetOutputEnable = 3;
constexpr std::uint32_t ResetPulseMs = 10;
}  // namespace

BusHold::BusHold(ConverterBus& bus) : bus_(&bus) { bus.acquire(); }

BusHold::~BusHold() { unlock(); }

void BusHold::unlock() {
    if (bus_ != nullptr) bus_->release();
    bus_ = nullptr;
}

ConverterBus::ConverterBus(Bridge& bridge, StateCells& cells, Clock& clock, std::uint32_t deviceIndex)
    : bridge_(bridge), deviceIndex_(deviceIndex), cells_(cells), clock_(clock) {}

void ConverterBus::acquire() {
    mutex_.lock();
    if (holdDepth_++ == 0) {
        removalsAtHold_ = cells_.BridgeRemovals.load();
        // A bridge whose last event was its removal is gone already; an
        // arrival since (DeviceNotifyState 3) brings it back.
        goneAtHold_ = removalsAtHold_ != 0 && cells_.DeviceNotifyState.load() == DeviceEvent::Removed;
        holder_.store(std::this_thread::get_id());
        bridge_.beginBatch();
    }
}

void ConverterBus::release() {
    if (--holdDepth_ == 0) {
        bridge_.endBatch();
        collectUnanswered();
        holder_.store(std::thread::id{});
    }
    mutex_.unlock();
}

bool ConverterBus::bridgeWentAway() const {
    return heldHere() && (goneAtHold_ || cells_.BridgeRemovals.load() != removalsAtHold_);
}

void ConverterBus::WaitClock::sleepMs(std::uint32_t milliseconds) {
    if (bus_.heldHere() && !bus_.bridgeWentAway()) {
        bus_.bridge_.flush();
        bus_.collectUnanswered();
        bus_.pacer_.waited(milliseconds);
    }
    // A trace shows the protocol's waits among the calls they separate.
    bus_.bridge_.note("wait " + std::to_string(milliseconds) + " ms");
    bus_.clock_.sleepMs(milliseconds);
}

void ConverterBus::pace(std::span<const std::uint8_t> write, std::size_t readLength) {
    if (const std::uint32_t pause = pacer_.beforeAccess(write.subspan(1), readLength); pause != 0)
        bridge_.pauseStream(pause);
}

void ConverterBus::transfer(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    std::lock_guard lock(mutex_);
    if (bridgeWentAway()) {
        ++unanswered_;
        return;
    }
    pace(write, read.size());
    if (!bridge_.CH341StreamI2C(deviceIndex_, write, read)) ++unanswered_;
    collectUnanswered();
}

void ConverterBus::collectUnanswered() { unanswered_ += bridge_.takeUnansweredQueued(); }

std::uint64_t ConverterBus::sendQueued() {
    std::lock_guard lock(mutex_);
    if (!bridgeWentAway()) bridge_.flush();
    collectUnanswered();
    return unanswered_.load();
}

void ConverterBus::queueTransfer(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    if (bridgeWentAway()) {
        ++unanswered_;
        return;
    }
    pace(write, read.size());
    if (!bridge_.queueStreamI2C(deviceIndex_, write, read)) ++unanswered_;
    collectUnanswered();
}

void ConverterBus::WriteRegister(std::uint8_t reg, std::uint8_t value) {
    if (!bridgePresent()) return;
    const std::array<std::uint8_t, 3> frame{ConverterAddress, reg, value};
    transfer(frame, {});
}

void ConverterBus::ReadRegisters(std::uint8_t reg, std::span<std::uint8_t> destination) {
    if (!bridgePresent()) return;
    const std::array<std::uint8_t, 2> frame{ConverterAddress, reg};
    transfer(frame, destination);
}

std::uint8_t ConverterBus::WriteThenReadByte(std::uint8_t reg, std::uint8_t value) {
    std::array<std::uint8_t, 1> answer{0};
    if (!bridgePresent()) return 0;
    const std::array<std::uint8_t, 3> frame{ConverterAddress, reg, value};
    transfer(frame, answer);
    return answer[0];
}

void ConverterBus::QueueWriteThenRead(std::uint8_t reg, std::uint8_t value, std::span<std::uint8_t> destination) {
    if (!bridgePresent()) return;
    std::lock_guard lock(mutex_);
    const std::array<std::uint8_t, 3> frame{ConverterAddress, reg, value};
    queueTransfer(frame, destination);
}

void ConverterBus::WriteDataPort(std::span<const std::uint8_t> data) {
    if (!bridgePresent()) return;
    std::vector<std::uint8_t> frame;
    frame.reserve(data.size() + 2);
    frame.push_back(ConverterAddress);
    frame.push_back(Reg::FlashDataPort);
    frame.insert(frame.end(), data.begin(), data.end());
    transfer(frame, {});
}

bool ConverterBus::SetResetLine(int level) {
    const BusHold hold(*this);
    if (bridgeWentAway()) return false;
    std::uint32_t pins = 0;
    const bool pinsRead = bridge_.CH341GetInput(deviceIndex_, pins);
    const std::uint32_t data = (pins & ~ResetPin) | (static_cast<std::uint32_t>(level & 1) << 10);
    const bool pinsSet = bridge_.CH341SetOutput(deviceIndex_, ResetOutputEnable, ResetPin, data);
    collectUnanswered();
    return pinsRead && pinsSet;
}

bool ConverterBus::ResetPulse(Model model) {
    const BusHold hold(*this);
    const bool lowered = SetResetLine(0);
    clock().sleepMs(ResetPulseMs);
    const bool raised = SetResetLine(1);
    if (Describe(model).studyPreparedAfterReset) cells_.StudyPrepPending.store(1);
    return lowered && raised;
}

}  // namespace cv1
