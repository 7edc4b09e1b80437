#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cv1 {

// Builds the bytes of one bulk OUT transfer for the CH341: I2C transactions,
// stream pauses and speed settings in 32-byte packets. A command never spans
// two packets; every packet but the last is padded to the full 32 bytes so
// the chip sees packet boundaries where they were meant. A packet asks for at
// most 32 bytes of answer, which come back as one IN packet.
//
// Each transaction's address byte goes out with the chip's acknowledge
// status, so the answer holds one status byte per transaction ahead of the
// bytes it read: the only way the chip says whether a device answered.
class Ch341CommandStream {
public:
    // A transaction: `write` (the device address first) then `readLength`
    // bytes read from the same device with a repeated start. Returns where in
    // the answer its acknowledge status lies; the bytes read follow it.
    std::size_t transaction(std::span<const std::uint8_t> write, std::size_t readLength);
    // A stop condition on its own, which ends whatever an earlier session
    // left open on the bus.
    void stopCondition();
    // The chip waits at least this long before the next command.
    void pause(std::uint32_t microseconds);
    void setSpeed(std::uint32_t speed);
    // Status request after everything else: the chip answers only once it
    // has worked through what came before. Returns where its six bytes lie in
    // the answer.
    std::size_t status();
    // The pin command as the vendor's library builds it from the same
    // arguments: `enable` says which of the pin groups' data and direction
    // bytes the chip takes.
    void setOutput(std::uint32_t enable, std::uint32_t directionMask, std::uint32_t data);

    bool empty() const { return bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }
    // IN bytes the commands will produce.
    std::size_t answerLength() const { return answerLength_; }
    // IN packets they come in: one for each packet that asks for answer bytes.
    std::size_t answerPackets() const { return answerPackets_; }
    // I2C bytes on the bus so far (each 9 clocks).
    std::size_t busBytes() const { return busBytes_; }
    // What the chip will spend in the pauses asked for.
    std::uint32_t pausedUs() const { return pausedUs_; }

    // The finished transfer; the stream starts afresh, keeping the I2C
    // clock it was last told about.
    std::vector<std::uint8_t> take();
    // Drops what was built, keeping the I2C clock.
    void discard();

private:
    std::size_t room() const;
    void need(std::size_t bytes, std::size_t answerBytes = 0);
    void closePacket(bool pad);
    void openStreamPacket();
    void put(std::uint8_t byte) { bytes_.push_back(byte); }
    // A start condition, with the settling delays the slowest clock needs.
    void start(std::size_t alsoNeeded);
    void answer(std::size_t bytes);

    std::vector<std::uint8_t> bytes_;
    std::size_t packetStart_ = 0;
    std::size_t packetAnswer_ = 0;
    bool streamOpen_ = false;  // the current packet is an I2C stream packet with room
    std::size_t answerLength_ = 0;
    std::size_t answerPackets_ = 0;
    std::size_t busBytes_ = 0;
    std::uint32_t pausedUs_ = 0;
    std::uint32_t speed_ = 1;  // the chip's I2C clock after power-on: 100 kHz
};

}  // namespace cv1
