#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

#include "bridge/bridge.h"
#include "converter/flash_pacing.h"
#include "converter/state_cells.h"
#include "platform/clock.h"

namespace cv1 {

// The 8-bit I2C address the converter answers at.
inline constexpr std::uint8_t ConverterAddress = 0x9E;

// Register-level access to the converter: the one path every transfer takes.
// While `ChipVersion` is 0 every transfer is skipped (the bridge is absent) and
// reads leave their destination as the caller filled it.
//
// Each transfer is serialised; an operation made of many transfers (a firmware
// update, an EDID write) holds `exclusive()` for its whole length so that two
// threads never interleave their register sequences. While it is held, a
// bridge that can combine transfers may queue the writes: they go out before
// any read, before any protocol wait taken through clock(), when the hold ends
// (also when an error unwinds it), with the flash steps paced as
// flash_pacing.h sets out. The register traffic itself never changes.
//
// Once the bridge has reported its removal (and no arrival since), the bus sends
// nothing more for that hold: every further access is skipped and counted
// as unanswered. A bridge that is gone answers nothing (on hardware each call
// may wait out a USB timeout), and the work can stop where it was and say so.
class ConverterBus;

class BusHold {
public:
    explicit BusHold(ConverterBus& bus);
    ~BusHold();
    BusHold(BusHold&& other) noexcept : bus_(other.bus_) { other.bus_ = nullptr; }
    BusHold(const BusHold&) = delete;
    BusHold& operator=(const BusHold&) = delete;
    BusHold& operator=(BusHold&&) = delete;
    // Ends the hold early.
    void unlock();

private:
    ConverterBus* bus_;
};

class ConverterBus {
public:
    // Every call to the bridge names its device `deviceIndex` (vendor:N; 0
    // unless one is named).
    ConverterBus(Bridge& bridge, StateCells& cells, Clock& clock, std::uint32_t deviceIndex = 0);

    BusHold exclusive() { return BusHold(*this); }

    Bridge& bridge() { return bridge_; }
    std::uint32_t deviceIndex() const { return deviceIndex_; }
    StateCells& cells() { return cells_; }
    // The clock for the protocol's waits: queued writes go out before a wait
    // taken while this thread holds the bus.
    Clock& clock() { return waitClock_; }
    bool bridgePresent() const { return cells_.ChipVersion.load() != 0; }
    // Transfers the bridge reported as not done (nothing answered), counted
    // since the bus was made, queued ones as soon as they have been sent: an operation that compares the count before and
    // after itself knows whether the converter took everything it sent.
    std::uint64_t unansweredTransfers() const { return unanswered_.load(); }
    // Whether a bridge is there and nothing went unanswered since
    // unansweredTransfers() gave `unansweredBefore`: the converter took part
    // in everything sent in between.
    bool answeredSince(std::uint64_t unansweredBefore) const {
        return bridgePresent() && unanswered_.load() == unansweredBefore;
    }
    // Whether the bridge reported its removal since this thread's hold
    // began, or before it with no arrival since; false outside a hold. From
    // then on the hold's accesses reach no bridge.
    bool bridgeWentAway() const;
    // Sends what a combining bridge holds queued and returns
    // unansweredTransfers() with it counted, for work that must know the
    // converter took its writes before it goes on.
    std::uint64_t sendQueued();

    void WriteRegister(std::uint8_t reg, std::uint8_t value);
    // Reads destination.size() bytes starting at `reg`.
    void ReadRegisters(std::uint8_t reg, std::span<std::uint8_t> destination);
    // Writes `value` to `reg` and reads one byte in the same transfer; 0 when
    // nothing was read.
    std::uint8_t WriteThenReadByte(std::uint8_t reg, std::uint8_t value);
    // Sends `data` (32 or 256 bytes) through the flash data port in one transfer.
    void WriteDataPort(std::span<const std::uint8_t> data);
    // Writes `value` to `reg` and reads destination.size() bytes in the same
    // transfer, queued where the bridge combines transfers: the bytes arrive
    // by the next sendQueued() at the latest, and `destination` must stay
    // valid until then.
    void QueueWriteThenRead(std::uint8_t reg, std::uint8_t value, std::span<std::uint8_t> destination);

    // Drives the converter's reset line (bridge pin bit 10), leaving the other
    // pins as they are. Not gated: the line is driven even without ChipVersion.
    // False when the bridge refused to read or set its pins.
    // Refused once the bridge went away during the hold.
    bool SetResetLine(int level);
    // Low, 10 ms, high. A converter of `model` whose monitor EDID study needs
    // a preparation that a reset undoes has it marked pending again.
    // False when the bridge refused either pin change.
    bool ResetPulse(Model model);

private:
    friend class BusHold;

    class WaitClock final : public Clock {
    public:
        explicit WaitClock(ConverterBus& bus) : bus_(bus) {}
        void sleepMs(std::uint32_t milliseconds) override;
        std::uint64_t monotonicMs() const override { return bus_.clock_.monotonicMs(); }

    private:
        ConverterBus& bus_;
    };

    void acquire();
    void release();
    bool heldHere() const { return holder_.load() == std::this_thread::get_id(); }
    void pace(std::span<const std::uint8_t> write, std::size_t readLength);
    void transfer(std::span<const std::uint8_t> write, std::span<std::uint8_t> read);
    void queueTransfer(std::span<const std::uint8_t> write, std::span<std::uint8_t> read);
    // Queued writes a combining bridge found unanswered once it sent them.
    void collectUnanswered();

    Bridge& bridge_;
    const std::uint32_t deviceIndex_;
    StateCells& cells_;
    Clock& clock_;
    WaitClock waitClock_{*this};
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> holder_{};
    int holdDepth_ = 0;
    // BridgeRemovals when the outermost hold began, and whether the bridge
    // was gone already then.
    std::uint32_t removalsAtHold_ = 0;
    bool goneAtHold_ = false;
    FlashPacer pacer_;
    std::atomic<std::uint64_t> unanswered_{0};
};

}  // namespace cv1
