#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <string>
#include <vector>

#include "usb/answer_queue.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using usb::AnswerQueue;
using usb::UsbResult;

// What the chip sends for one queued IN transfer: a packet, or a failure.
struct Arrival {
    UsbResult result;
    Bytes packet;
};

// Drives the queue as the libusb device does: transfers are kept queued while
// it wants them, the chip's packets go to the oldest, and once it is finished
// the rest are cancelled. Returns the most transfers that were queued at once.
std::size_t collect(AnswerQueue& queue, std::deque<Arrival> arrivals) {
    std::size_t most = 0;
    while (queue.queued() > 0 || queue.wantsTransfer()) {
        while (queue.wantsTransfer()) queue.submitted();
        most = std::max(most, queue.queued());
        if (queue.finished() || arrivals.empty()) {
            queue.completed(UsbResult::Failed, {});  // cancelled
            continue;
        }
        const Arrival arrival = arrivals.front();
        arrivals.pop_front();
        queue.completed(arrival.result, arrival.packet);
    }
    return most;
}

Bytes counting(std::size_t from, std::size_t count) {
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(from));
    return bytes;
}

TEST(AnswerQueue, LaysThePacketsEndToEndInTheirOrder) {
    // Acknowledge bytes alone, a full packet of read data, and the rest.
    AnswerQueue queue;
    Bytes answer(1 + 32 + 5, 0xEE);
    queue.begin(answer, 4);
    collect(queue, {{UsbResult::Ok, counting(0, 1)}, {UsbResult::Ok, counting(1, 32)}, {UsbResult::Ok, counting(33, 5)}});
    EXPECT_TRUE(queue.finished());
    EXPECT_EQ(queue.result(), UsbResult::Ok);
    EXPECT_EQ(answer, counting(0, 38));
}

TEST(AnswerQueue, KeepsNoMoreThanTheRingQueuedOverALongAnswer) {
    AnswerQueue queue;
    Bytes answer(100, 0xEE);
    std::deque<Arrival> arrivals;
    for (std::size_t i = 0; i < 100; ++i) arrivals.push_back({UsbResult::Ok, counting(i, 1)});
    queue.begin(answer, 128);
    EXPECT_EQ(collect(queue, arrivals), AnswerQueue::Depth);
    EXPECT_EQ(queue.result(), UsbResult::Ok);
    EXPECT_EQ(answer, counting(0, 100));
}

TEST(AnswerQueue, ReportsWhatWentWrongWithTheAnswer) {
    struct Case {
        std::string what;
        std::size_t answerLength;
        std::size_t mostPackets;
        std::deque<Arrival> arrivals;
        UsbResult expected;
    };
    const std::vector<Case> cases = {
        {"a stall in a middle packet", 40, 3,
         {{UsbResult::Ok, counting(0, 32)}, {UsbResult::Stalled, {}}, {UsbResult::Ok, counting(32, 8)}},
         UsbResult::Stalled},
        {"a time-out in a middle packet", 40, 3,
         {{UsbResult::Ok, counting(0, 4)}, {UsbResult::TimedOut, {}}, {UsbResult::Ok, counting(4, 32)}},
         UsbResult::TimedOut},
        {"every packet in but the answer short", 40, 2,
         {{UsbResult::Ok, counting(0, 32)}, {UsbResult::Ok, counting(32, 2)}}, UsbResult::Short},
        {"a zero-length packet", 40, 3, {{UsbResult::Ok, counting(0, 32)}, {UsbResult::Ok, {}}}, UsbResult::Short},
        {"a packet running past the answer", 40, 3,
         {{UsbResult::Ok, counting(0, 32)}, {UsbResult::Ok, counting(32, 9)}}, UsbResult::Failed},
        {"commands that cannot answer at all", 4, 0, {}, UsbResult::Short},
    };
    for (const Case& c : cases) {
        AnswerQueue queue;
        Bytes answer(c.answerLength);
        queue.begin(answer, c.mostPackets);
        collect(queue, c.arrivals);
        EXPECT_TRUE(queue.finished()) << c.what;
        EXPECT_EQ(queue.result(), c.expected) << c.what;
    }
}

TEST(AnswerQueue, AnswerBytesBeyondAWholeAnswerMakeItFail) {
    // Two queued transfers for a two-byte answer: the first packet brings
    // both, and a second one lands in a transfer about to be cancelled.
    AnswerQueue queue;
    Bytes answer(2);
    queue.begin(answer, 2);
    queue.submitted();
    queue.submitted();
    queue.completed(UsbResult::Ok, counting(0, 2));
    ASSERT_TRUE(queue.finished());
    EXPECT_EQ(queue.result(), UsbResult::Ok);
    queue.completed(UsbResult::Ok, counting(2, 1));
    EXPECT_EQ(queue.result(), UsbResult::Failed);
    EXPECT_EQ(queue.queued(), 0u);
}

}  // namespace
}  // namespace cv1::test
