#include "sim_bridge.h"

namespace cv1::sim {

namespace {
constexpr std::uint8_t ConverterAddress = 0x9E;

BusTransaction call(BusTransaction::Kind kind, std::uint32_t value = 0, bool acknowledged = true) {
    BusTransaction transaction{kind, {}, {}, value, acknowledged};
    return transaction;
}
}  // namespace

SimBridge::SimBridge(const SimOptions& options)
    : converter_(options), unplugAfter_(options.unplugAfter), plugged_(!options.absent) {}

void SimBridge::record(BusTransaction transaction) { trace_.push_back(std::move(transaction)); }

bool SimBridge::CH341SetDeviceNotify(std::uint32_t, DeviceNotifyRoutine routine) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(routine);
    record(call(BusTransaction::Kind::SetDeviceNotify));
    return true;
}

bool SimBridge::CH341OpenDevice(std::uint32_t) {
    std::lock_guard lock(mutex_);
    record(call(BusTransaction::Kind::OpenDevice, 0, plugged_));
    return plugged_;
}

void SimBridge::CH341CloseDevice(std::uint32_t) {
    std::lock_guard lock(mutex_);
    record(call(BusTransaction::Kind::CloseDevice));
}

std::uint32_t SimBridge::CH341GetVerIC(std::uint32_t) {
    std::lock_guard lock(mutex_);
    const std::uint32_t answer = plugged_ ? ChipVersionAnswer : 0;
    record(call(BusTransaction::Kind::GetVerIC, answer, plugged_));
    return answer;
}

bool SimBridge::CH341SetStream(std::uint32_t, std::uint32_t mode) {
    std::lock_guard lock(mutex_);
    if (plugged_) streamMode_ = mode;
    record(call(BusTransaction::Kind::SetStream, mode, plugged_));
    return plugged_;
}

bool SimBridge::CH341StreamI2C(std::uint32_t, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    bool unplugNow = false;
    bool acknowledged = false;
    {
        std::lock_guard lock(mutex_);
        acknowledged = plugged_ && !write.empty() && write[0] == ConverterAddress;
        if (acknowledged) converter_.transact(write.subspan(1), read);
        record({BusTransaction::Kind::StreamI2C, {write.begin(), write.end()},
                acknowledged ? std::vector<std::uint8_t>(read.begin(), read.end()) : std::vector<std::uint8_t>{}, 0,
                acknowledged});
        ++i2cCount_;
        unplugNow = plugged_ && unplugAfter_ && i2cCount_ >= *unplugAfter_;
    }
    if (unplugNow) unplug();
    return acknowledged;
}

bool SimBridge::CH341GetInput(std::uint32_t, std::uint32_t& pinStates) {
    std::lock_guard lock(mutex_);
    if (plugged_) pinStates = pins_;
    record(call(BusTransaction::Kind::GetInput, plugged_ ? pins_ : 0, plugged_));
    return plugged_;
}

bool SimBridge::CH341SetOutput(std::uint32_t, std::uint32_t enable, std::uint32_t directionMask, std::uint32_t data) {
    std::lock_guard lock(mutex_);
    record(call(BusTransaction::Kind::SetOutput, data, plugged_));
    if (!plugged_ || (enable & 3) == 0) return false;
    const std::uint32_t before = pins_;
    pins_ = (pins_ & ~directionMask) | (data & directionMask);
    // The converter restarts when its reset line is released.
    if ((before & ResetPin) == 0 && (pins_ & ResetPin) != 0) converter_.restart();
    return true;
}

void SimBridge::reload() {
    std::lock_guard lock(mutex_);
    record(call(BusTransaction::Kind::Reload));
}

void SimBridge::notify(std::uint32_t event) {
    DeviceNotifyRoutine routine;
    {
        std::lock_guard lock(mutex_);
        routine = notify_;
    }
    if (routine) routine(event);
}

void SimBridge::plug() {
    {
        std::lock_guard lock(mutex_);
        plugged_ = true;
        unplugAfter_.reset();
    }
    notify(3);
}

void SimBridge::unplug() {
    {
        std::lock_guard lock(mutex_);
        plugged_ = false;
    }
    notify(1);
    notify(0);
}

bool SimBridge::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::vector<BusTransaction> SimBridge::trace() const {
    std::lock_guard lock(mutex_);
    return trace_;
}

std::vector<BusTransaction> SimBridge::i2cTrace() const {
    std::lock_guard lock(mutex_);
    std::vector<BusTransaction> i2c;
    for (const BusTransaction& t : trace_)
        if (t.kind == BusTransaction::Kind::StreamI2C) i2c.push_back(t);
    return i2c;
}

void SimBridge::clearTrace() {
    std::lock_guard lock(mutex_);
    trace_.clear();
}

std::uint32_t SimBridge::pins() const {
    std::lock_guard lock(mutex_);
    return pins_;
}

std::uint32_t SimBridge::streamMode() const {
    std::lock_guard lock(mutex_);
    return streamMode_;
}

}  // namespace cv1::sim
