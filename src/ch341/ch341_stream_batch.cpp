#include "ch341/ch341_stream_batch.h"

#include <algorithm>
#include <utility>

#include "ch341/ch341_commands.h"

namespace cv1 {

namespace {
// A packet carries at least this many bytes of a transaction's write or
// read besides its stream, start, address and end commands.
constexpr std::size_t LeastPayloadPerPacket = 24;
// Packets a transaction may open beyond its payload's: the one it starts
// in, the repeated start's and the closing one's.
constexpr std::size_t OpeningPackets = 4;
}  // namespace

Ch341StreamOutcome Ch341Exchange::settle() const {
    Ch341StreamOutcome outcome;
    for (const Ch341StreamTransaction& transaction : transactions) {
        if ((answer[transaction.acknowledgeAt] & ch341::NotAcknowledged) == 0) {
            std::copy_n(answer.begin() + static_cast<std::ptrdiff_t>(transaction.acknowledgeAt + 1),
                        transaction.read.size(), transaction.read.begin());
        } else if (transaction.queued) {
            ++outcome.unansweredQueued;
        } else {
            outcome.directAcknowledged = false;
        }
    }
    return outcome;
}

Ch341StreamOutcome Ch341Exchange::lost() const {
    Ch341StreamOutcome outcome;
    for (const Ch341StreamTransaction& transaction : transactions) {
        if (transaction.queued)
            ++outcome.unansweredQueued;
        else
            outcome.directAcknowledged = false;
    }
    return outcome;
}

bool Ch341StreamBatch::roomFor(std::size_t writeLength, std::size_t readLength) const {
    const std::size_t packets = OpeningPackets + (writeLength + readLength) / LeastPayloadPerPacket;
    return stream_.size() + packets * ch341::PacketSize <= MaxTransfer;
}

void Ch341StreamBatch::add(std::span<const std::uint8_t> write, std::span<std::uint8_t> read, bool queued) {
    transactions_.push_back({stream_.transaction(write, read.size()), read, queued});
}

Ch341Exchange Ch341StreamBatch::take(bool waitForChip) {
    if (waitForChip && stream_.answerLength() == 0) stream_.status();
    Ch341Exchange exchange;
    exchange.answer.assign(stream_.answerLength(), 0);
    exchange.answerPackets = stream_.answerPackets();
    exchange.busBytes = stream_.busBytes();
    exchange.pausedUs = stream_.pausedUs();
    exchange.out = stream_.take();
    exchange.transactions = std::move(transactions_);
    transactions_.clear();
    return exchange;
}

void Ch341StreamBatch::discard() {
    stream_.discard();
    transactions_.clear();
}

}  // namespace cv1
