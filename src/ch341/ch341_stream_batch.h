#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ch341/ch341_command_stream.h"

namespace cv1 {

// A transaction in a command stream: where its acknowledge status lies in
// the answer, where its read bytes go, and whether its caller has already
// been told it was done.
struct Ch341StreamTransaction {
    std::size_t acknowledgeAt;
    std::span<std::uint8_t> read;
    bool queued;
};

// What the transactions of one sent stream came to; a bridge also keeps one
// as its running tally of the streams it has sent.
struct Ch341StreamOutcome {
    std::uint64_t unansweredQueued = 0;  // queued transactions nothing acknowledged
    bool directAcknowledged = true;      // every transaction whose caller waits was acknowledged

    Ch341StreamOutcome& operator+=(const Ch341StreamOutcome& more) {
        unansweredQueued += more.unansweredQueued;
        directAcknowledged = directAcknowledged && more.directAcknowledged;
        return *this;
    }
};

// One command stream taken for sending: its bytes, room for the answer it
// asks for and the transactions waiting for that answer.
struct Ch341Exchange {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> answer;
    std::size_t answerPackets = 0;
    std::vector<Ch341StreamTransaction> transactions;
    // The I2C bytes and pauses of the stream, for how long it may take.
    std::size_t busBytes = 0;
    std::uint32_t pausedUs = 0;

    // The answer came back whole: each acknowledged transaction gets its
    // bytes; one nothing acknowledged leaves its read as it was.
    Ch341StreamOutcome settle() const;
    // The exchange failed, so none of its transactions is known to be done.
    Ch341StreamOutcome lost() const;
};

// The accesses a bridge combines into one command stream until it sends
// them, shared by every bridge that speaks the chip's stream (over USB and
// through the vendor library's raw stream calls), so that both cut their
// streams alike.
class Ch341StreamBatch {
public:
    // The largest stream sent at once: the vendor library's buffer, and a
    // bulk transfer the host takes in one go.
    static constexpr std::size_t MaxTransfer = 4096;

    Ch341CommandStream& stream() { return stream_; }
    const Ch341CommandStream& stream() const { return stream_; }
    bool empty() const { return stream_.empty(); }
    // Whether a transaction of these lengths still fits under MaxTransfer;
    // otherwise what is queued goes out first.
    bool roomFor(std::size_t writeLength, std::size_t readLength) const;
    void add(std::span<const std::uint8_t> write, std::span<std::uint8_t> read, bool queued);
    // The stream as it stands, to send; the batch starts afresh. With
    // `waitForChip` a stream that asks for no answer gets a status request,
    // which the chip answers only once it has worked through what came
    // before it.
    Ch341Exchange take(bool waitForChip);
    void discard();

private:
    Ch341CommandStream stream_;
    std::vector<Ch341StreamTransaction> transactions_;
};

}  // namespace cv1
