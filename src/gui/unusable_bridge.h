#pragma once

#include <string>
#include <utility>

#include "bridge/bridge.h"

namespace cv1::gui {

// The bridge of a window whose --bridge value could not be used (a malformed
// value, a bridge another program holds): nothing answers, and its load
// problem is why. The window then works without a converter, as with no
// bridge plugged in, and says why instead of ending unseen.
class UnusableBridge final : public Bridge {
public:
    explicit UnusableBridge(std::string why) : why_(std::move(why)) {}

    bool CH341SetDeviceNotify(std::uint32_t, DeviceNotifyRoutine) override { return false; }
    bool CH341OpenDevice(std::uint32_t) override { return false; }
    void CH341CloseDevice(std::uint32_t) override {}
    std::uint32_t CH341GetVerIC(std::uint32_t) override { return 0; }
    bool CH341SetStream(std::uint32_t, std::uint32_t) override { return false; }
    bool CH341StreamI2C(std::uint32_t, std::span<const std::uint8_t>, std::span<std::uint8_t>) override { return false; }
    bool CH341GetInput(std::uint32_t, std::uint32_t&) override { return false; }
    bool CH341SetOutput(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
    void reload() override {}
    std::string loadProblem() const override { return why_; }

private:
    std::string why_;
};

}  // namespace cv1::gui
