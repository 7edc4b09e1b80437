#include "ch341_chip_model.h"

#include <algorithm>

#include "ch341/ch341_commands.h"

namespace cv1::sim {

using namespace ch341;
using usb::UsbResult;

namespace {
constexpr std::uint8_t ConverterAddress = 0x9E;
constexpr double ClockHz[4] = {20'000, 100'000, 400'000, 750'000};
// What a session killed mid-exchange leaves in the chip: the acknowledge
// status and the byte of a one-byte register read nobody collected.
constexpr std::uint8_t StaleAnswer[] = {0x00, 0x5A};
}  // namespace

Ch341ChipModel::Ch341ChipModel(const SimOptions& options, const Clock& clock)
    : clock_(clock),
      silent_(options.silent),
      pinsRefused_(options.pinsRefused),
      noConverter_(options.noConverter),
      converter_(options),
      unplugAfter_(options.unplugAfter),
      powerCutAfter_(options.powerCutAfter),
      version_(options.chipVersion) {
    if (options.staleAnswer) unread_.assign(std::begin(StaleAnswer), std::end(StaleAnswer));
}

void Ch341ChipModel::replugged() {
    unplugAfter_.reset();
    unplugDue_ = false;
    decoder_.abandon();
    unread_.clear();
    speed_ = PowerOnSpeed;
    const bool heldInReset = (pins_ & SimBridge::ResetPin) == 0;
    pins_ = SimBridge::PowerOnPins;
    directions_ = PowerOnDirections;
    if (heldInReset) converter_.restart(nowUs());
}

std::uint64_t Ch341ChipModel::nowUs() const {
    return clock_.monotonicMs() * 1000 + static_cast<std::uint64_t>(traffic_.busTimeUs) + traffic_.pauseUs + roundTripUs_;
}

void Ch341ChipModel::fault(std::string what) { faults_.push_back(std::move(what)); }

std::vector<std::string> Ch341ChipModel::faults() const {
    std::vector<std::string> all = faults_;
    all.insert(all.end(), decoder_.faults().begin(), decoder_.faults().end());
    return all;
}

void Ch341ChipModel::countBus(std::size_t bytes) {
    traffic_.busBytes += bytes;
    traffic_.busTimeUs += static_cast<double>(bytes) * 9 * 1e6 / ClockHz[speed_ & 3];
}

UsbResult Ch341ChipModel::exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
    // A guess: a hung chip still enumerates but never takes or gives a bulk packet.
    if (silent_) return UsbResult::TimedOut;
    const std::uint64_t startUs = nowUs();
    const UsbResult result = work(out, in);
    if (const std::uint64_t tookUs = nowUs() - startUs; tookUs < SimBridge::FastestRoundTripUs)
        roundTripUs_ += SimBridge::FastestRoundTripUs - tookUs;
    return result;
}

UsbResult Ch341ChipModel::work(std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
    ++traffic_.roundTrips;
    traffic_.streamBytes += out.size();
    answers_.clear();
    for (std::size_t at = 0; at < out.size() && !unplugDue_; at += PacketSize) {
        const std::span<const std::uint8_t> packet = out.subspan(at, std::min(PacketSize, out.size() - at));
        switch (packet[0]) {
            case I2cStream: decoder_.streamPacket(packet.subspan(1), answers_); break;
            case GetStatus:
                answers_.push_back({static_cast<std::uint8_t>(pins_), static_cast<std::uint8_t>(pins_ >> 8),
                                    static_cast<std::uint8_t>(pins_ >> 16), 0, 0, 0});
                break;
            case SetOutput:
                if (!setOutput(packet)) {
                    // The stalled endpoint takes nothing more of this transfer.
                    decoder_.abandon();
                    return UsbResult::Stalled;
                }
                break;
            default: fault("unknown command packet"); break;
        }
    }
    if (unplugDue_) {
        // Pulled out in the middle: the rest of the transfer never arrives.
        decoder_.abandon();
        return UsbResult::Gone;
    }
    decoder_.endTransfer();

    // The answer: what earlier hosts left unread, then the IN packets back to
    // back, which the host's queued IN transfers collect while the chip works
    // on the packets after them: the converter's time takes only the round
    // trip, the benchmark the packets' bus time too.
    std::vector<std::uint8_t> answer = std::move(unread_);
    unread_.clear();
    const std::size_t earlier = answer.size();
    const std::size_t packets = (earlier + PacketSize - 1) / PacketSize + answers_.size();
    if (packets > 1) traffic_.queuedPackets += packets - 1;
    for (const std::vector<std::uint8_t>& packet : answers_) answer.insert(answer.end(), packet.begin(), packet.end());
    const std::size_t given = std::min(answer.size(), in.size());
    std::copy_n(answer.begin(), given, in.begin());
    unread_.assign(answer.begin() + static_cast<std::ptrdiff_t>(given), answer.end());
    // Unread bytes at the end are this transfer's own, when it had any.
    if (!unread_.empty() && answer.size() > earlier) fault("the host left answer bytes unread");
    if (given < in.size()) return UsbResult::Short;
    return UsbResult::Ok;
}

UsbResult Ch341ChipModel::readIn(std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    if (silent_ || unread_.empty()) return UsbResult::TimedOut;
    ++traffic_.roundTrips;
    got = std::min({buffer.size(), PacketSize, unread_.size()});
    std::copy_n(unread_.begin(), got, buffer.begin());
    unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(got));
    return UsbResult::Ok;
}

UsbResult Ch341ChipModel::controlIn(std::uint8_t request, std::span<std::uint8_t> data) {
    ++traffic_.controlTransfers;
    // A guess: a hung chip leaves the vendor request unanswered rather than stalling it.
    if (silent_) return UsbResult::TimedOut;
    if (request != ReadVersionRequest || data.size() != 2) {
        fault("unknown control request");
        return UsbResult::Stalled;
    }
    data[0] = static_cast<std::uint8_t>(version_);
    data[1] = static_cast<std::uint8_t>(version_ >> 8);
    return UsbResult::Ok;
}

bool Ch341ChipModel::acknowledges(std::uint8_t address) const {
    // A converter held in reset answers nothing.
    // Nor one whose power was cut.
    const bool powered = !powerCutAfter_ || transactions_ < *powerCutAfter_;
    return address == ConverterAddress && !noConverter_ && powered && (pins_ & SimBridge::ResetPin) != 0;
}

void Ch341ChipModel::transact(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    countBus(write.size() + (read.empty() ? 0 : 1 + read.size()));
    const bool acknowledged = acknowledges(write[0]);
    if (acknowledged) converter_.transact(write.subspan(1), read, nowUs());
    trace_.push_back({BusTransaction::Kind::StreamI2C, {write.begin(), write.end()},
                      acknowledged ? std::vector<std::uint8_t>(read.begin(), read.end()) : std::vector<std::uint8_t>{}, 0,
                      acknowledged});
    ++transactions_;
    if (unplugAfter_ && transactions_ >= *unplugAfter_) unplugDue_ = true;
}

bool Ch341ChipModel::setOutput(std::span<const std::uint8_t> packet) {
    if (packet.size() < SetOutputLength || packet[1] != SetOutputTag) {
        fault("malformed pin output command");
        return true;
    }
    // A guess: a chip that will not drive its pins stalls the command, the one
    // way a bulk OUT command can say no.
    if (pinsRefused_) return false;
    const std::uint8_t enable = packet[2];
    const std::uint32_t before = pins_;
    // One group of eight pins: its direction byte first, so the data byte
    // drives the pins that are outputs after this command.
    auto apply = [&](int shift, bool takeData, std::uint8_t data, bool takeDirection, std::uint8_t direction) {
        const std::uint32_t group = 0xFFu << shift;
        if (takeDirection) directions_ = (directions_ & ~group) | (std::uint32_t{direction} << shift);
        const std::uint32_t outputs = directions_ & group;
        if (takeData) pins_ = (pins_ & ~outputs) | ((std::uint32_t{data} << shift) & outputs);
    };
    apply(8, (enable & 0x01) != 0, packet[3], (enable & 0x02) != 0, packet[4]);
    apply(0, (enable & 0x04) != 0, packet[5], (enable & 0x08) != 0, packet[6]);
    if ((enable & 0x10) != 0) pins_ = (pins_ & ~0x0F0000u) | (std::uint32_t{packet[7] & 0x0Fu} << 16);
    // The converter restarts when its reset line is released.
    if ((before & SimBridge::ResetPin) == 0 && (pins_ & SimBridge::ResetPin) != 0) converter_.restart(nowUs());
    return true;
}

}  // namespace cv1::sim
