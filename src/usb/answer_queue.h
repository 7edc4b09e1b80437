#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "usb/usb_device.h"

namespace cv1::usb {

// The IN side of one exchange. The chip answers every OUT packet that asks
// for answers with an IN packet of its own, mostly shorter than the endpoint's
// packet size, and a short packet ends an IN transfer. So the answer is
// collected with transfers of one packet each, several queued at once: the
// host controller then takes the chip's packets back to back while the OUT
// transfer runs, instead of one USB round trip per packet. Transfers queued
// on one endpoint complete in the order they were submitted, so the packets
// are laid end to end in that order.
//
// It only keeps the account; the caller submits and cancels transfers.
class AnswerQueue {
public:
    // Transfers queued at once, each one packet in size. The chip needs a few
    // hundred microseconds of I2C work for each answer packet, so a few
    // queued transfers keep the host ahead of it.
    static constexpr std::size_t Depth = 16;

    // Collects `answer`, which the OUT transfer's commands bring in at most
    // `mostPackets` packets.
    void begin(std::span<std::uint8_t> answer, std::size_t mostPackets);
    // Whether one more transfer should be queued now: packets may still come
    // that no queued transfer waits for, and the ring has room.
    bool wantsTransfer() const;
    void submitted() { ++submitted_; }
    // A queued transfer came back with `result` and, when Ok, the packet it
    // got.
    void completed(UsbResult result, std::span<const std::uint8_t> packet);
    // The OUT side or the host failed: no more packets are wanted.
    void abandon(UsbResult result);

    // No more packets are wanted: the answer is whole, or it failed. The
    // transfers still queued are to be cancelled.
    bool finished() const { return finished_; }
    // Transfers submitted and not yet back.
    std::size_t queued() const { return submitted_ - returned_; }
    UsbResult result() const { return result_; }

private:
    void finish(UsbResult result);

    std::span<std::uint8_t> answer_;
    std::size_t mostPackets_ = 0;
    std::size_t done_ = 0;
    std::size_t submitted_ = 0;
    std::size_t returned_ = 0;
    bool finished_ = true;
    UsbResult result_ = UsbResult::Ok;
};

}  // namespace cv1::usb
