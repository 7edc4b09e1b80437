#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "bridge/bridge.h"

namespace cv1::bench {

// Passes every bridge call to `inner` through Model::charge(bytes, call),
// where a benchmark's bridge model charges the call its time; `bytes` is what
// the call puts on the I2C bus. Plug events and reloads cost nothing.
template <typename Model>
class ChargedBridge : public Bridge {
public:
    explicit ChargedBridge(Bridge& inner) : inner_(inner) {}

    bool CH341SetDeviceNotify(std::uint32_t i, DeviceNotifyRoutine r) override { return inner_.CH341SetDeviceNotify(i, r); }
    bool CH341OpenDevice(std::uint32_t i) override { return model().charge(0, [&] { return inner_.CH341OpenDevice(i); }); }
    void CH341CloseDevice(std::uint32_t i) override {
        model().charge(0, [&] {
            inner_.CH341CloseDevice(i);
            return true;
        });
    }
    std::uint32_t CH341GetVerIC(std::uint32_t i) override { return model().charge(0, [&] { return inner_.CH341GetVerIC(i); }); }
    bool CH341SetStream(std::uint32_t i, std::uint32_t m) override {
        return model().charge(0, [&] { return inner_.CH341SetStream(i, m); });
    }
    bool CH341StreamI2C(std::uint32_t i, std::span<const std::uint8_t> w, std::span<std::uint8_t> r) override {
        return model().charge(w.size() + r.size(), [&] { return inner_.CH341StreamI2C(i, w, r); });
    }
    bool CH341GetInput(std::uint32_t i, std::uint32_t& p) override {
        return model().charge(0, [&] { return inner_.CH341GetInput(i, p); });
    }
    bool CH341SetOutput(std::uint32_t i, std::uint32_t e, std::uint32_t d, std::uint32_t v) override {
        return model().charge(0, [&] { return inner_.CH341SetOutput(i, e, d, v); });
    }
    void reload() override { inner_.reload(); }

private:
    Model& model() { return static_cast<Model&>(*this); }

    Bridge& inner_;
};

}  // namespace cv1::bench
