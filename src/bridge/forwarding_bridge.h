#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "bridge/bridge.h"

namespace cv1 {

// Passes every call on to the bridge behind it. A bridge that adds something
// to some calls (a lock held, a trace written, a hold, a cost charged) derives
// from this and overrides only those; every other call, and every call Bridge
// gains later, reaches the bridge behind it unchanged.
//
// It does not own that bridge: a subclass that does keeps it as a member of
// its own, so that it decides what outlives it (a lock let go only after the
// device closed).
class ForwardingBridge : public Bridge {
public:
    explicit ForwardingBridge(Bridge& inner) : inner_(inner) {}

    bool CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) override {
        return inner_.CH341SetDeviceNotify(index, std::move(routine));
    }
    bool CH341OpenDevice(std::uint32_t index) override { return inner_.CH341OpenDevice(index); }
    void CH341CloseDevice(std::uint32_t index) override { inner_.CH341CloseDevice(index); }
    std::uint32_t CH341GetVerIC(std::uint32_t index) override { return inner_.CH341GetVerIC(index); }
    bool CH341SetStream(std::uint32_t index, std::uint32_t mode) override { return inner_.CH341SetStream(index, mode); }
    bool CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override {
        return inner_.CH341StreamI2C(index, write, read);
    }
    bool CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) override {
        return inner_.CH341GetInput(index, pinStates);
    }
    bool CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                        std::uint32_t data) override {
        return inner_.CH341SetOutput(index, enable, directionMask, data);
    }
    void beginBatch() override { inner_.beginBatch(); }
    void endBatch() override { inner_.endBatch(); }
    void flush() override { inner_.flush(); }
    void pauseStream(std::uint32_t microseconds) override { inner_.pauseStream(microseconds); }
    bool queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override {
        return inner_.queueStreamI2C(index, write, read);
    }
    std::uint64_t takeUnansweredQueued() override { return inner_.takeUnansweredQueued(); }
    bool combinesAccesses() const override { return inner_.combinesAccesses(); }
    bool offersCombined() const override { return inner_.offersCombined(); }
    void useCombined(bool use) override { inner_.useCombined(use); }
    void note(const std::string& text) override { inner_.note(text); }
    void reload() override { inner_.reload(); }
    std::string loadProblem() const override { return inner_.loadProblem(); }

protected:
    Bridge& inner() const { return inner_; }

private:
    Bridge& inner_;
};

}  // namespace cv1
