#include "ch341_chip_model.h"

#include <algorithm>

#include "usb/ch341_commands.h"

namespace cv1::sim {

using namespace usb::ch341;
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
      unplugAfter_(options.unplugAfter) {
    if (options.staleAnswer) unread_.assign(std::begin(StaleAnswer), std::end(StaleAnswer));
}

void Ch341ChipModel::replugged() {
    unplugAfter_.reset();
    unplugDue_ = false;
    transaction_.reset();
    unread_.clear();
    speed_ = PowerOnSpeed;
    const bool heldInReset = (pins_ & SimBridge::ResetPin) == 0;
    pins_ = SimBridge::PowerOnPins;
    directions_ = PowerOnDirections;
    if (heldInReset) converter_.restart();
}

std::uint64_t Ch341ChipModel::nowUs() const {
    return clock_.monotonicMs() * 1000 + static_cast<std::uint64_t>(traffic_.busTimeUs) + traffic_.pauseUs + roundTripUs_;
}

void Ch341ChipModel::fault(std::string what) { faults_.push_back(std::move(what)); }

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
            case I2cStream: streamPacket(packet.subspan(1)); break;
            case GetStatus:
                answers_.push_back({static_cast<std::uint8_t>(pins_), static_cast<std::uint8_t>(pins_ >> 8),
                                    static_cast<std::uint8_t>(pins_ >> 16), 0, 0, 0});
                break;
            case SetOutput:
                if (!setOutput(packet)) {
                    // The stalled endpoint takes nothing more of this transfer.
                    transaction_.reset();
                    return UsbResult::Stalled;
                }
                break;
            default: fault("unknown command packet"); break;
        }
    }
    if (unplugDue_) {
        // Pulled out in the middle: the rest of the transfer never arrives.
        transaction_.reset();
        return UsbResult::Gone;
    }
    if (transaction_) {
        fault("a transaction was left open at the end of a transfer");
        transaction_.reset();
    }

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
    data[0] = static_cast<std::uint8_t>(VersionAnswer);
    data[1] = static_cast<std::uint8_t>(VersionAnswer >> 8);
    return UsbResult::Ok;
}

void Ch341ChipModel::streamPacket(std::span<const std::uint8_t> commands) {
    answers_.emplace_back();
    std::size_t i = 0;
    while (i < commands.size() && !unplugDue_) {
        const std::uint8_t command = commands[i++];
        if (command == End) break;
        if (command == Start) {
            start();
        } else if (command == Stop) {
            stop();
        } else if (command == OutWithAcknowledge) {
            if (i == commands.size()) {
                fault("write data runs past the end of its packet");
                transaction_.reset();
                break;
            }
            outWithAcknowledge(commands[i++]);
        } else if ((command & 0xC0) == Out) {
            const std::size_t n = command & LengthMask;
            if (i + n > commands.size()) {
                fault("write data runs past the end of its packet");
                transaction_.reset();
                break;
            }
            out(commands.subspan(i, n));
            i += n;
        } else if ((command & 0xC0) == In) {
            const std::size_t n = command & LengthMask;
            in(n == 0 ? 1 : n, n == 0);
        } else if ((command & 0xF0) == DelayUs) {
            traffic_.pauseUs += command & DelayMask;
        } else if ((command & 0xF0) == DelayMs) {
            traffic_.pauseUs += 1000u * (command & DelayMask);
        } else if ((command & 0xF8) == SetSpeed) {
            speed_ = command & 3;
        } else {
            fault("unknown stream command");
        }
    }
    if (answers_.back().size() > PacketSize) fault("a packet asked for more than 32 answer bytes");
    if (answers_.back().empty()) answers_.pop_back();
}

void Ch341ChipModel::start() {
    if (!transaction_) {
        transaction_.emplace();
        return;
    }
    // A repeated start turns the transaction to reading.
    if (transaction_->reading || transaction_->write.empty()) {
        fault("repeated start in the wrong place");
        transaction_.reset();
        return;
    }
    transaction_->reading = true;
}

void Ch341ChipModel::out(std::span<const std::uint8_t> bytes) {
    if (!transaction_) {
        fault("write data outside a transaction");
        return;
    }
    if (!transaction_->reading) {
        transaction_->write.insert(transaction_->write.end(), bytes.begin(), bytes.end());
        return;
    }
    if (transaction_->readAddressSent || bytes.size() != 1 || bytes[0] != (transaction_->write[0] | 1)) {
        fault("the read address does not match the write address");
        transaction_.reset();
        return;
    }
    transaction_->readAddressSent = true;
}

void Ch341ChipModel::outWithAcknowledge(std::uint8_t byte) {
    answers_.back().push_back(acknowledges(byte) ? 0x00 : NotAcknowledged);
    out(std::span(&byte, 1));
}

bool Ch341ChipModel::acknowledges(std::uint8_t address) const {
    // A converter held in reset answers nothing.
    return address == ConverterAddress && !noConverter_ && (pins_ & SimBridge::ResetPin) != 0;
}

void Ch341ChipModel::in(std::size_t count, bool last) {
    if (!transaction_ || !transaction_->readAddressSent || transaction_->lastByteRead) {
        fault("read outside the read part of a transaction");
        transaction_.reset();
        return;
    }
    std::vector<std::uint8_t>& packet = answers_.back();
    transaction_->slots.push_back({answers_.size() - 1, packet.size(), count});
    packet.resize(packet.size() + count, 0xFF);
    transaction_->readLength += count;
    transaction_->lastByteRead = last;
}

void Ch341ChipModel::stop() {
    // A stop on its own only frees the bus.
    if (!transaction_) return;
    Ch341Transaction t = std::move(*transaction_);
    transaction_.reset();
    if (t.write.empty()) return;
    if (t.reading && !t.lastByteRead) {
        fault("a read ended without its last byte unacknowledged");
        return;
    }
    countBus(t.write.size() + (t.reading ? 1 + t.readLength : 0));
    std::vector<std::uint8_t> read(t.readLength, 0xFF);
    const bool acknowledged = acknowledges(t.write[0]);
    if (acknowledged) converter_.transact(std::span(t.write).subspan(1), read, nowUs());
    std::size_t from = 0;
    for (const Ch341AnswerSlot& slot : t.slots) {
        std::copy_n(read.begin() + static_cast<std::ptrdiff_t>(from), slot.length,
                    answers_[slot.packet].begin() + static_cast<std::ptrdiff_t>(slot.offset));
        from += slot.length;
    }
    trace_.push_back({BusTransaction::Kind::StreamI2C, t.write, acknowledged ? read : std::vector<std::uint8_t>{}, 0,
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
    if ((before & SimBridge::ResetPin) == 0 && (pins_ & SimBridge::ResetPin) != 0) converter_.restart();
    return true;
}

}  // namespace cv1::sim
