#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace cv1 {

// Flash steps that the register sequences follow with further accesses and no
// busy wait: they rely on the time each access takes. With one USB transfer
// per access, the k-th access after such a step starts at least k transfer
// times later (FastestTransferUs on the fastest host seen). A bridge that
// combines transfers sends accesses back to back, taking only their time on
// the I2C bus, so before the next flash command it pauses its stream for what
// is missing: k transfer times, less the bus time of the k accesses from the
// step on (counted at the fastest I2C clock, so never overstated), less any
// protocol wait spent since. The step never gets less time than it had. The
// steps, with why each needs it, are listed where the pacer looks them up;
// what the pause comes to for each sequence is set out in its tests.
inline constexpr std::uint32_t FastestTransferUs = 350;
// One byte on the I2C bus at 750 kHz: 9 clocks.
inline constexpr std::uint32_t FastestBusByteUs = 12;

// Follows the accesses of one bus and says how long to pause before each.
// A flash command is a non-zero write to 0x5A or any read of the flash read
// port 0x5F: the accesses that would find the flash still busy.
class FlashPacer {
public:
    // The pause (microseconds) to put before this access, and notes it.
    // `frame` is the write part after the device address; `readLength` what
    // the access reads back.
    std::uint32_t beforeAccess(std::span<const std::uint8_t> frame, std::size_t readLength);
    // A protocol wait counts towards what a pending step is owed.
    void waited(std::uint32_t milliseconds);

private:
    std::uint8_t operation_ = 0;
    struct Pending {
        std::uint32_t accesses = 0;
        std::uint64_t busUs = 0;
        std::uint64_t waitedUs = 0;
    };
    std::optional<Pending> pending_;
};

}  // namespace cv1
