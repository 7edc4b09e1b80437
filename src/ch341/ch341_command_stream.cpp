#include "ch341/ch341_command_stream.h"

#include <algorithm>
#include <stdexcept>

#include "ch341/ch341_commands.h"

namespace cv1 {

using namespace ch341;

namespace {
constexpr std::uint32_t MaxDelayStep = DelayMask;
}  // namespace

std::size_t Ch341CommandStream::room() const {
    // One byte stays free for the End that closes the packet.
    return PacketSize - (bytes_.size() - packetStart_) - 1;
}

void Ch341CommandStream::closePacket(bool pad) {
    if (bytes_.size() == packetStart_) return;
    if (streamOpen_) put(End);
    if (pad) bytes_.resize(packetStart_ + PacketSize, End);
    packetStart_ = bytes_.size();
    streamOpen_ = false;
    packetAnswer_ = 0;
}

void Ch341CommandStream::openStreamPacket() {
    closePacket(true);
    put(I2cStream);
    streamOpen_ = true;
}

void Ch341CommandStream::need(std::size_t bytes, std::size_t answerBytes) {
    if (!streamOpen_ || room() < bytes || packetAnswer_ + answerBytes > PacketSize) openStreamPacket();
}

void Ch341CommandStream::answer(std::size_t bytes) {
    if (packetAnswer_ == 0 && bytes != 0) ++answerPackets_;
    answerLength_ += bytes;
    packetAnswer_ += bytes;
}

void Ch341CommandStream::start(std::size_t alsoNeeded) {
    const bool slowClock = speed_ == 0;
    need((slowClock ? 3 : 1) + alsoNeeded, 1);
    if (slowClock) {
        put(static_cast<std::uint8_t>(DelayUs | SlowClockSettleUs));
        put(static_cast<std::uint8_t>(DelayUs | SlowClockSettleUs));
        pausedUs_ += 2 * SlowClockSettleUs;
    }
    put(Start);
}

std::size_t Ch341CommandStream::transaction(std::span<const std::uint8_t> write, std::size_t readLength) {
    if (write.empty()) throw std::invalid_argument("an I2C transaction needs the device address");
    const std::uint8_t address = write[0];
    busBytes_ += write.size() + (readLength != 0 ? 1 + readLength : 0);

    // The address goes alone, so that the chip answers whether it was
    // acknowledged; the rest of the write follows in ordinary out commands.
    start(2);
    put(OutWithAcknowledge);
    put(address);
    const std::size_t acknowledgeAt = answerLength_;
    answer(1);
    write = write.subspan(1);
    while (!write.empty()) {
        need(2);
        const std::size_t n = std::min({write.size(), room() - 1, std::size_t{LengthMask}});
        put(static_cast<std::uint8_t>(Out | n));
        bytes_.insert(bytes_.end(), write.begin(), write.begin() + static_cast<std::ptrdiff_t>(n));
        write = write.subspan(n);
    }
    if (readLength == 0) {
        need(1);
        put(Stop);
        return acknowledgeAt;
    }
    // Repeated start with the read address, then the bytes: every one but
    // the last acknowledged. One packet answers at most 32 bytes, so a longer
    // read goes on in the next packet.
    start(2);
    put(static_cast<std::uint8_t>(Out | 1));
    put(static_cast<std::uint8_t>(address | 1));
    for (std::size_t left = readLength; left != 0;) {
        if (room() < 1 || packetAnswer_ == PacketSize) openStreamPacket();
        const std::size_t n = std::min(left, PacketSize - packetAnswer_);
        if (n < left) {
            put(static_cast<std::uint8_t>(In | n));
        } else {
            const std::size_t closing = (n > 1 ? 1 : 0) + 2;
            if (room() < closing) {
                openStreamPacket();
                continue;
            }
            if (n > 1) put(static_cast<std::uint8_t>(In | (n - 1)));
            put(In);
            put(Stop);
        }
        answer(n);
        left -= n;
    }
    return acknowledgeAt;
}

void Ch341CommandStream::stopCondition() {
    need(1);
    put(Stop);
}

void Ch341CommandStream::pause(std::uint32_t microseconds) {
    // Whole milliseconds, rounded up: one delay command covers up to 15 ms,
    // where microsecond delays would take one command per 15 us.
    std::uint32_t ms = (microseconds + 999) / 1000;
    pausedUs_ += ms * 1000;
    while (ms != 0) {
        const std::uint32_t step = std::min(ms, MaxDelayStep);
        need(1);
        put(static_cast<std::uint8_t>(DelayMs | step));
        ms -= step;
    }
}

void Ch341CommandStream::setSpeed(std::uint32_t speed) {
    need(1);
    put(static_cast<std::uint8_t>(SetSpeed | (speed & 3)));
    speed_ = speed & 3;
}

std::size_t Ch341CommandStream::status() {
    closePacket(true);
    put(GetStatus);
    const std::size_t at = answerLength_;
    answerLength_ += StatusLength;
    ++answerPackets_;
    return at;
}

void Ch341CommandStream::setOutput(std::uint32_t enable, std::uint32_t directionMask, std::uint32_t data) {
    closePacket(true);
    // Byte for byte as the vendor's library sends it: the enable bits pass
    // straight through (data and direction of pins 15..8 in bits 0 and 1,
    // of pins 7..0 in bits 2 and 3, data of pins 23..16 in bit 4), so a call
    // that enables only pins 15..8 leaves pins 7..0 alone. Bit 4 of the
    // upper group's data is masked and its direction set, as there.
    const std::uint8_t command[SetOutputLength] = {SetOutput,
                                                   SetOutputTag,
                                                   static_cast<std::uint8_t>(enable & 0x1F),
                                                   static_cast<std::uint8_t>((data >> 8) & 0xEF),
                                                   static_cast<std::uint8_t>(((directionMask >> 8) & 0xEF) | 0x10),
                                                   static_cast<std::uint8_t>(data),
                                                   static_cast<std::uint8_t>(directionMask),
                                                   static_cast<std::uint8_t>((data >> 16) & 0x0F),
                                                   0,
                                                   0,
                                                   0};
    bytes_.insert(bytes_.end(), std::begin(command), std::end(command));
}

std::vector<std::uint8_t> Ch341CommandStream::take() {
    closePacket(false);
    std::vector<std::uint8_t> transfer = std::move(bytes_);
    discard();
    return transfer;
}

void Ch341CommandStream::discard() {
    const std::uint32_t speed = speed_;
    *this = Ch341CommandStream{};
    speed_ = speed;
}

}  // namespace cv1
