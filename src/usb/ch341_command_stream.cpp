#include "usb/ch341_command_stream.h"

#include <algorithm>
#include <stdexcept>

#include "usb/ch341_commands.h"

namespace cv1::usb {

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

void Ch341CommandStream::transaction(std::span<const std::uint8_t> write, std::size_t readLength) {
    if (write.empty()) throw std::invalid_argument("an I2C transaction needs the device address");
    const std::uint8_t address = write[0];
    busBytes_ += write.size() + (readLength != 0 ? 1 + readLength : 0);

    need(1);
    put(Start);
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
        return;
    }
    // Repeated start with the read address, then the bytes: every one but
    // the last acknowledged. One packet answers at most 32 bytes, so a longer
    // read goes on in the next packet.
    need(3);
    put(Start);
    put(static_cast<std::uint8_t>(Out | 1));
    put(static_cast<std::uint8_t>(address | 1));
    answerLength_ += readLength;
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
        packetAnswer_ += n;
        left -= n;
    }
}

void Ch341CommandStream::pause(std::uint32_t microseconds) {
    pausedUs_ += microseconds;
    for (std::uint32_t ms = microseconds / 1000; ms != 0;) {
        const std::uint32_t step = std::min(ms, MaxDelayStep);
        need(1);
        put(static_cast<std::uint8_t>(DelayMs | step));
        ms -= step;
    }
    for (std::uint32_t us = microseconds % 1000; us != 0;) {
        const std::uint32_t step = std::min(us, MaxDelayStep);
        need(1);
        put(static_cast<std::uint8_t>(DelayUs | step));
        us -= step;
    }
}

void Ch341CommandStream::setSpeed(std::uint32_t speed) {
    need(1);
    put(static_cast<std::uint8_t>(SetSpeed | (speed & 3)));
}

void Ch341CommandStream::status() {
    closePacket(true);
    put(GetStatus);
    answerLength_ += StatusLength;
}

void Ch341CommandStream::setOutput(std::uint32_t enable, std::uint32_t directionMask, std::uint32_t data) {
    closePacket(true);
    // The library-style enable bits name data and direction of pins 15..8
    // (bits 0, 1), of pins 7..0 (bits 2, 3) and data of pins 23..16 (bit 4);
    // the chip takes one update bit per bank.
    std::uint8_t banks = 0x03;
    if ((enable & 0x03) != 0) banks |= 0x04;
    if ((enable & 0x0C) != 0) banks |= 0x08;
    if ((enable & 0x10) != 0) banks |= 0x10;
    const std::uint8_t command[SetOutputLength] = {SetOutput,
                                                   SetOutputTag,
                                                   banks,
                                                   static_cast<std::uint8_t>(data >> 8),
                                                   static_cast<std::uint8_t>(directionMask >> 8),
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
    *this = Ch341CommandStream{};
    return transfer;
}

}  // namespace cv1::usb
