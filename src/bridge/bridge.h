#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace cv1 {

// Called with the bridge's device events (0 removed, 1 removal pending,
// 3 arrived). A backend may call it on a thread of its own.
using DeviceNotifyRoutine = std::function<void(std::uint32_t eventStatus)>;

// One CH341-family USB-to-I2C bridge, with the operations the converter tool
// uses from the vendor's library. Every backend (the vendor library, the
// simulated converter, ...) implements this; nothing above it asks which one it
// has. As with the vendor library, results are reported but callers are free
// to ignore them: an absent bridge shows as CH341GetVerIC() == 0.
class Bridge {
public:
    virtual ~Bridge() = default;

    virtual bool CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) = 0;
    virtual bool CH341OpenDevice(std::uint32_t index) = 0;
    virtual void CH341CloseDevice(std::uint32_t index) = 0;
    // Non-zero when a bridge device answers.
    virtual std::uint32_t CH341GetVerIC(std::uint32_t index) = 0;
    // mode bits 1..0: I2C clock 0 = 20 kHz, 1 = 100 kHz, 2 = 400 kHz, 3 = 750 kHz.
    virtual bool CH341SetStream(std::uint32_t index, std::uint32_t mode) = 0;
    // One I2C transaction: `write` is sent (its first byte is the 8-bit device
    // address), then `read.size()` bytes are read from the same device.
    virtual bool CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                                std::span<std::uint8_t> read) = 0;
    virtual bool CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) = 0;
    virtual bool CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                                std::uint32_t data) = 0;

    // Combining transfers. A backend that can send many I2C transactions in
    // one USB transfer queues write-only CH341StreamI2C calls between
    // beginBatch and endBatch, and sends what it holds before any other call,
    // on flush and at endBatch. The defaults keep one call per access, which
    // every backend may do.
    virtual void beginBatch() {}
    virtual void endBatch() {}
    virtual void flush() {}
    // A pause of the bridge's own stream after the transactions queued so
    // far, for flash steps that need time before the next access. Only a
    // batching backend needs it: separate calls are further apart than any
    // pause asked for.
    virtual void pauseStream(std::uint32_t /*microseconds*/) {}
    // A write-then-read whose answer may arrive as late as the next flush or
    // endBatch; `read` must stay valid until then. False when the backend
    // already knows the transaction was not done; one that fails only once
    // sent cannot say so here.
    virtual bool queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
        return CH341StreamI2C(index, write, read);
    }
    // Transactions that were reported done because they were only queued,
    // but that no device acknowledged once they were sent: how many since the
    // last call.
    virtual std::uint64_t takeUnansweredQueued() { return 0; }

    // Whether accesses are combined while an operation holds the bus: the
    // transport in use, for the operator.
    virtual bool combinesAccesses() const { return false; }
    // A combined transport that has to prove itself on every connection
    // before it is used; until useCombined(true) the bridge makes one call
    // per access.
    virtual bool offersCombined() const { return false; }
    // Switches that transport on or off; what is queued goes out first.
    virtual void useCombined(bool /*use*/) {}
    // A line for the record of the bridge's calls (the --trace file), where
    // there is one.
    virtual void note(const std::string& /*text*/) {}

    // Unloads and reloads whatever stands behind the bridge (the vendor's
    // library re-reads the USB device list this way after an arrival). The
    // notify routine stays registered.
    virtual void reload() = 0;

    // Why the backend cannot reach a bridge at all (library or entry point
    // missing), or empty. An absent device is not a load problem.
    virtual std::string loadProblem() const { return {}; }
};

}  // namespace cv1
