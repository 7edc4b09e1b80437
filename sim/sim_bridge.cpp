#include "sim_bridge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ch341/ch341_commands.h"
#include "platform/utf8_path.h"
#include "state_stream.h"

namespace cv1::sim {

namespace {
constexpr std::uint8_t ConverterAddress = 0x9E;
constexpr std::uint32_t BitsPerByte = 9;  // eight data bits and the acknowledge
constexpr std::uint32_t ClockHz[] = {20'000, 100'000, 400'000, 750'000};
constexpr char StateMagic[8] = {'C', 'V', '1', 'S', 'I', 'M', '0', '2'};

BusTransaction call(BusTransaction::Kind kind, std::uint32_t value = 0, bool acknowledged = true) {
    BusTransaction transaction{kind, {}, {}, value, acknowledged};
    return transaction;
}
}  // namespace

SimBridge::SimBridge(const SimOptions& options, const Clock& clock)
    : clock_(clock),
      converter_(options),
      unplugAfter_(options.unplugAfter),
      powerCutAfter_(options.powerCutAfter),
      silent_(options.silent),
      pinsRefused_(options.pinsRefused),
      noConverter_(options.noConverter),
      plugged_(!options.absent) {}

std::uint64_t SimBridge::nowUs() const { return clock_.monotonicMs() * 1000 + transferUs_; }

bool SimBridge::reachable() const { return plugged_ && open_ && !silent_; }

bool SimBridge::answers() const { return reachable() && fault_.empty() && !noConverter_ && !powerCut(); }

bool SimBridge::powerCut() const { return powerCutAfter_ && i2cCount_ >= *powerCutAfter_; }

void SimBridge::record(BusTransaction transaction) { trace_.push_back(std::move(transaction)); }

bool SimBridge::CH341SetDeviceNotify(std::uint32_t, DeviceNotifyRoutine routine) {
    std::lock_guard lock(mutex_);
    notify_ = std::move(routine);
    record(call(BusTransaction::Kind::SetDeviceNotify));
    return true;
}

bool SimBridge::CH341OpenDevice(std::uint32_t) {
    std::lock_guard lock(mutex_);
    open_ = plugged_;
    record(call(BusTransaction::Kind::OpenDevice, 0, plugged_));
    return plugged_;
}

void SimBridge::CH341CloseDevice(std::uint32_t) {
    std::lock_guard lock(mutex_);
    open_ = false;
    record(call(BusTransaction::Kind::CloseDevice));
}

std::uint32_t SimBridge::CH341GetVerIC(std::uint32_t) {
    std::lock_guard lock(mutex_);
    const bool open = reachable();
    const std::uint32_t answer = open ? ChipVersionAnswer : 0;
    record(call(BusTransaction::Kind::GetVerIC, answer, open));
    return answer;
}

bool SimBridge::CH341SetStream(std::uint32_t, std::uint32_t mode) {
    std::lock_guard lock(mutex_);
    const bool open = reachable();
    if (open) streamMode_ = mode;
    record(call(BusTransaction::Kind::SetStream, mode, open));
    return open;
}

std::uint64_t SimBridge::busUs(std::size_t bytes) const {
    return bytes * BitsPerByte * 1'000'000ull / ClockHz[streamMode_ & 3];
}

std::uint64_t SimBridge::countBus(std::size_t writeLength, std::size_t readLength) {
    // A read adds the repeated start's address byte.
    const std::size_t bytes = writeLength + (readLength == 0 ? 0 : 1 + readLength);
    traffic_.busBytes += bytes;
    traffic_.busTimeUs += static_cast<double>(bytes) * BitsPerByte * 1e6 / ClockHz[streamMode_ & 3];
    return busUs(bytes);
}

SimBusTraffic SimBridge::traffic() const {
    std::lock_guard lock(mutex_);
    return traffic_;
}

void SimBridge::clearTraffic() {
    std::lock_guard lock(mutex_);
    traffic_ = {};
}

bool SimBridge::acknowledges(std::uint8_t address) const {
    // A converter held in reset does not answer.
    return answers() && (pins_ & ResetPin) != 0 && address == ConverterAddress;
}

bool SimBridge::gone() const { return plugged_ && unplugAfter_ && i2cCount_ >= *unplugAfter_; }

bool SimBridge::converse(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    bool acknowledged = !write.empty() && acknowledges(write[0]);
    if (acknowledged) {
        try {
            converter_.transact(write.subspan(1), read, nowUs());
        } catch (const std::exception& error) {
            // The flash and its file no longer agree: the device stops
            // answering rather than pretend the data was kept.
            fault_ = error.what();
            acknowledged = false;
            std::fprintf(stderr, "simulated converter: %s; it answers no more\n", fault_.c_str());
        }
    }
    record({BusTransaction::Kind::StreamI2C, {write.begin(), write.end()},
            acknowledged ? std::vector<std::uint8_t>(read.begin(), read.end()) : std::vector<std::uint8_t>{}, 0,
            acknowledged});
    ++i2cCount_;
    return acknowledged;
}

bool SimBridge::CH341StreamI2C(std::uint32_t, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    bool unplugNow = false;
    bool acknowledged = false;
    {
        std::lock_guard lock(mutex_);
        if (plugged_ && open_) transferUs_ += std::max(countBus(write.size(), read.size()), FastestRoundTripUs);
        acknowledged = converse(write, read);
        unplugNow = gone();
    }
    if (unplugNow) unplug();
    return acknowledged;
}

// Within a raw stream each transaction takes its bus time; the call as a
// whole at least one round trip.
void SimBridge::transact(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    transferUs_ += countBus(write.size(), read.size());
    converse(write, read);
}

bool SimBridge::rawStream(std::span<const std::uint8_t> out, std::vector<std::vector<std::uint8_t>>& answers) {
    using namespace ch341;
    bool unplugNow = false;
    bool clean = false;
    {
        std::lock_guard lock(mutex_);
        if (!reachable()) return false;
        const std::uint64_t startUs = transferUs_;
        const std::size_t faultsBefore = decoder_.faults().size();
        for (std::size_t at = 0; at < out.size() && !gone(); at += PacketSize) {
            const std::span<const std::uint8_t> packet = out.subspan(at, std::min(PacketSize, out.size() - at));
            if (packet[0] == I2cStream) {
                decoder_.streamPacket(packet.subspan(1), answers);
            } else if (packet[0] == GetStatus) {
                answers.push_back({static_cast<std::uint8_t>(pins_), static_cast<std::uint8_t>(pins_ >> 8),
                                   static_cast<std::uint8_t>(pins_ >> 16), 0, 0, 0});
            } else {
                decoder_.fault("a packet the raw stream calls do not carry");
            }
        }
        unplugNow = gone();
        if (unplugNow)
            decoder_.abandon();
        else
            decoder_.endTransfer();
        transferUs_ = std::max(transferUs_, startUs + FastestRoundTripUs);
        clean = decoder_.faults().size() == faultsBefore;
    }
    if (unplugNow) unplug();
    return clean && !unplugNow;
}

std::vector<std::string> SimBridge::rawStreamFaults() const {
    std::lock_guard lock(mutex_);
    return decoder_.faults();
}

bool SimBridge::CH341GetInput(std::uint32_t, std::uint32_t& pinStates) {
    std::lock_guard lock(mutex_);
    const bool open = reachable();
    if (open) pinStates = pins_;
    record(call(BusTransaction::Kind::GetInput, open ? pins_ : 0, open));
    return open;
}

bool SimBridge::CH341SetOutput(std::uint32_t, std::uint32_t enable, std::uint32_t directionMask, std::uint32_t data) {
    std::lock_guard lock(mutex_);
    const bool open = reachable();
    record(call(BusTransaction::Kind::SetOutput, data, open));
    if (!open || (enable & 3) == 0 || pinsRefused_) return false;
    const std::uint32_t before = pins_;
    pins_ = (pins_ & ~directionMask) | (data & directionMask);
    // The converter restarts when its reset line is released.
    if ((before & ResetPin) == 0 && (pins_ & ResetPin) != 0) converter_.restart(nowUs());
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
        const bool heldInReset = (pins_ & ResetPin) == 0;
        pins_ = PowerOnPins;
        if (heldInReset) converter_.restart(nowUs());
    }
    notify(3);
}

void SimBridge::unplug() {
    {
        std::lock_guard lock(mutex_);
        plugged_ = false;
        open_ = false;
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

std::string SimBridge::fault() const {
    std::lock_guard lock(mutex_);
    return fault_;
}

// What outlives the library is what a real bridge and converter keep when the
// host's library goes away: the plug, the pins, the converter and its fault
// counters. Open handles and the I2C clock belong to the library and do not.
void SimBridge::saveState(const std::string& file) const {
    std::lock_guard lock(mutex_);
    std::ofstream out(platform::pathFromUtf8(file), std::ios::binary | std::ios::trunc);
    out.write(StateMagic, sizeof StateMagic);
    putField(out, plugged_);
    putField(out, unplugAfter_.has_value());
    putField(out, unplugAfter_.value_or(0));
    putField(out, i2cCount_);
    putField(out, pins_);
    putField(out, powerCutAfter_.has_value());
    putField(out, powerCutAfter_.value_or(0));
    converter_.save(out, nowUs());
    out.flush();
    if (!out) throw std::runtime_error("cannot write the device state file " + file);
}

void SimBridge::loadState(const std::string& file) {
    std::lock_guard lock(mutex_);
    std::ifstream in(platform::pathFromUtf8(file), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the device state file " + file);
    char magic[sizeof StateMagic] = {};
    if (!in.read(magic, sizeof magic) || !std::equal(std::begin(magic), std::end(magic), std::begin(StateMagic)))
        throw std::runtime_error("the file " + file + " holds no simulated device state");
    bool hasUnplugAfter = false;
    std::uint64_t unplugAfter = 0;
    getField(in, plugged_);
    getField(in, hasUnplugAfter);
    getField(in, unplugAfter);
    unplugAfter_ = hasUnplugAfter ? std::optional(unplugAfter) : std::nullopt;
    getField(in, i2cCount_);
    getField(in, pins_);
    bool hasPowerCutAfter = false;
    std::uint64_t powerCutAfter = 0;
    getField(in, hasPowerCutAfter);
    getField(in, powerCutAfter);
    powerCutAfter_ = hasPowerCutAfter ? std::optional(powerCutAfter) : std::nullopt;
    converter_.load(in, nowUs());
}

}  // namespace cv1::sim
