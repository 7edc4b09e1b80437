#include "usb/answer_queue.h"

#include <algorithm>

namespace cv1::usb {

void AnswerQueue::begin(std::span<std::uint8_t> answer, std::size_t mostPackets) {
    answer_ = answer;
    // Every packet holds at least one byte.
    mostPackets_ = std::min(mostPackets, answer.size());
    done_ = 0;
    submitted_ = 0;
    returned_ = 0;
    result_ = UsbResult::Ok;
    finished_ = answer.empty();
    if (!finished_ && mostPackets_ == 0) finish(UsbResult::Short);
}

bool AnswerQueue::wantsTransfer() const {
    return !finished_ && submitted_ < mostPackets_ && queued() < Depth;
}

void AnswerQueue::finish(UsbResult result) {
    if (finished_) return;
    finished_ = true;
    result_ = result;
}

void AnswerQueue::abandon(UsbResult result) { finish(result); }

void AnswerQueue::completed(UsbResult result, std::span<const std::uint8_t> packet) {
    ++returned_;
    if (finished_) {
        // Bytes in a transfer queued beyond a whole answer: the chip said more
        // than the commands asked for, and the answer cannot be trusted.
        if (result == UsbResult::Ok && !packet.empty() && result_ == UsbResult::Ok) result_ = UsbResult::Failed;
        return;
    }
    if (result != UsbResult::Ok) return finish(result);
    // A zero-length packet: the chip has nothing more to say.
    if (packet.empty()) return finish(UsbResult::Short);
    if (packet.size() > answer_.size() - done_) return finish(UsbResult::Failed);
    std::copy(packet.begin(), packet.end(), answer_.begin() + static_cast<std::ptrdiff_t>(done_));
    done_ += packet.size();
    if (done_ == answer_.size()) return finish(UsbResult::Ok);
    if (queued() == 0 && submitted_ == mostPackets_) finish(UsbResult::Short);
}

}  // namespace cv1::usb
