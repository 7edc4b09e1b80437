#include "ch341_stream_decoder.h"

#include <algorithm>

#include "ch341/ch341_commands.h"

namespace cv1::sim {

using namespace ch341;

void Ch341StreamDecoder::fault(std::string what) { faults_.push_back(std::move(what)); }

void Ch341StreamDecoder::endTransfer() {
    if (!transaction_) return;
    fault("a transaction was left open at the end of a transfer");
    transaction_.reset();
}

void Ch341StreamDecoder::streamPacket(std::span<const std::uint8_t> commands,
                                      std::vector<std::vector<std::uint8_t>>& answers) {
    answers.emplace_back();
    std::size_t i = 0;
    while (i < commands.size() && !target_.gone()) {
        const std::uint8_t command = commands[i++];
        if (command == End) break;
        if (command == Start) {
            start();
        } else if (command == Stop) {
            stop(answers);
        } else if (command == OutWithAcknowledge) {
            if (i == commands.size()) {
                fault("write data runs past the end of its packet");
                transaction_.reset();
                break;
            }
            const std::uint8_t byte = commands[i++];
            answers.back().push_back(target_.acknowledges(byte) ? 0x00 : NotAcknowledged);
            out(std::span(&byte, 1));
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
            in(answers, n == 0 ? 1 : n, n == 0);
        } else if ((command & 0xF0) == DelayUs) {
            target_.pause(command & DelayMask);
        } else if ((command & 0xF0) == DelayMs) {
            target_.pause(1000u * (command & DelayMask));
        } else if ((command & 0xF8) == SetSpeed) {
            target_.setSpeed(command & 3);
        } else {
            fault("unknown stream command");
        }
    }
    if (answers.back().size() > PacketSize) fault("a packet asked for more than 32 answer bytes");
    if (answers.back().empty()) answers.pop_back();
}

void Ch341StreamDecoder::start() {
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

void Ch341StreamDecoder::out(std::span<const std::uint8_t> bytes) {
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

void Ch341StreamDecoder::in(std::vector<std::vector<std::uint8_t>>& answers, std::size_t count, bool last) {
    if (!transaction_ || !transaction_->readAddressSent || transaction_->lastByteRead) {
        fault("read outside the read part of a transaction");
        transaction_.reset();
        return;
    }
    std::vector<std::uint8_t>& packet = answers.back();
    transaction_->slots.push_back({answers.size() - 1, packet.size(), count});
    packet.resize(packet.size() + count, 0xFF);
    transaction_->readLength += count;
    transaction_->lastByteRead = last;
}

void Ch341StreamDecoder::stop(std::vector<std::vector<std::uint8_t>>& answers) {
    // A stop on its own only frees the bus.
    if (!transaction_) return;
    Ch341Transaction t = std::move(*transaction_);
    transaction_.reset();
    if (t.write.empty()) return;
    if (t.reading && !t.lastByteRead) {
        fault("a read ended without its last byte unacknowledged");
        return;
    }
    std::vector<std::uint8_t> read(t.readLength, 0xFF);
    target_.transact(t.write, read);
    std::size_t from = 0;
    for (const Ch341AnswerSlot& slot : t.slots) {
        std::copy_n(read.begin() + static_cast<std::ptrdiff_t>(from), slot.length,
                    answers[slot.packet].begin() + static_cast<std::ptrdiff_t>(slot.offset));
        from += slot.length;
    }
}

}  // namespace cv1::sim
