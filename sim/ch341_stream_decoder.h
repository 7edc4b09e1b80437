#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cv1::sim {

// Where an I2C read's bytes go in the answer packets of the current transfer.
struct Ch341AnswerSlot {
    std::size_t packet;
    std::size_t offset;
    std::size_t length;
};

// An I2C transaction while the chip's stream builds it. A namespace-level
// type: clang cannot value-initialise a nested class with member
// initialisers inside the optional of its own enclosing class.
struct Ch341Transaction {
    std::vector<std::uint8_t> write;
    bool reading = false;
    bool readAddressSent = false;
    bool lastByteRead = false;
    std::size_t readLength = 0;
    std::vector<Ch341AnswerSlot> slots;
};

// What sits behind the chip's I2C stream: the bus with the converter on it.
class Ch341StreamTarget {
public:
    virtual ~Ch341StreamTarget() = default;
    // Whether a device acknowledges `address` now.
    virtual bool acknowledges(std::uint8_t address) const = 0;
    // A whole transaction at its stop: `write` (address first) on the bus,
    // then `read` filled (it holds 0xFF where nothing answers).
    virtual void transact(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) = 0;
    virtual void pause(std::uint32_t microseconds) = 0;
    virtual void setSpeed(std::uint32_t speed) = 0;
    // The device went away: the rest of the stream is lost.
    virtual bool gone() const = 0;
};

// The chip's I2C stream commands, packet by packet, into transactions on its
// target, with the answer packets they produce. It is strict: a command it
// does not know, data outside a transaction, a read address that does not
// match, a packet asking for more than 32 answer bytes or a transaction left
// open at the end of a transfer is a protocol fault, and the transaction is
// dropped.
class Ch341StreamDecoder {
public:
    explicit Ch341StreamDecoder(Ch341StreamTarget& target) : target_(target) {}

    // The commands of one stream packet after its stream command byte; the
    // packet's answer, when it asks for any, is appended to `answers`.
    void streamPacket(std::span<const std::uint8_t> commands, std::vector<std::vector<std::uint8_t>>& answers);
    // The transfer is over: a transaction still open is a fault.
    void endTransfer();
    // Drops a transaction in the middle (the rest of the transfer was lost).
    void abandon() { transaction_.reset(); }

    const std::vector<std::string>& faults() const { return faults_; }
    // A fault outside the stream packets (a packet of another command).
    void fault(std::string what);

private:
    void start();
    void stop(std::vector<std::vector<std::uint8_t>>& answers);
    void out(std::span<const std::uint8_t> bytes);
    void in(std::vector<std::vector<std::uint8_t>>& answers, std::size_t count, bool last);

    Ch341StreamTarget& target_;
    std::optional<Ch341Transaction> transaction_;
    std::vector<std::string> faults_;
};

}  // namespace cv1::sim
