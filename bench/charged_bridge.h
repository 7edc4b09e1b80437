#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "bridge/forwarding_bridge.h"

namespace cv1::bench {

// Passes every bridge call to `inner`; those that reach the device go through
// Model::charge(bytes, call), where a benchmark's bridge model charges the
// call its time; `bytes` is what the call puts on the I2C bus. Plug events,
// reloads and what only asks the bridge cost nothing.
template <typename Model>
class ChargedBridge : public ForwardingBridge {
public:
    explicit ChargedBridge(Bridge& inner) : ForwardingBridge(inner) {}

    bool CH341OpenDevice(std::uint32_t i) override {
        return model().charge(0, [&] { return inner().CH341OpenDevice(i); });
    }
    void CH341CloseDevice(std::uint32_t i) override {
        model().charge(0, [&] {
            inner().CH341CloseDevice(i);
            return true;
        });
    }
    std::uint32_t CH341GetVerIC(std::uint32_t i) override {
        return model().charge(0, [&] { return inner().CH341GetVerIC(i); });
    }
    bool CH341SetStream(std::uint32_t i, std::uint32_t m) override {
        return model().charge(0, [&] { return inner().CH341SetStream(i, m); });
    }
    bool CH341StreamI2C(std::uint32_t i, std::span<const std::uint8_t> w, std::span<std::uint8_t> r) override {
        return model().charge(w.size() + r.size(), [&] { return inner().CH341StreamI2C(i, w, r); });
    }
    // A model makes one call per access, so a queued transaction costs what
    // the same transaction sent alone costs.
    bool queueStreamI2C(std::uint32_t i, std::span<const std::uint8_t> w, std::span<std::uint8_t> r) override {
        return model().charge(w.size() + r.size(), [&] { return inner().queueStreamI2C(i, w, r); });
    }
    bool CH341GetInput(std::uint32_t i, std::uint32_t& p) override {
        return model().charge(0, [&] { return inner().CH341GetInput(i, p); });
    }
    bool CH341SetOutput(std::uint32_t i, std::uint32_t e, std::uint32_t d, std::uint32_t v) override {
        return model().charge(0, [&] { return inner().CH341SetOutput(i, e, d, v); });
    }

private:
    Model& model() { return static_cast<Model&>(*this); }
};

}  // namespace cv1::bench
