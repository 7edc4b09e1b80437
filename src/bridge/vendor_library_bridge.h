#pragma once

#include <string>

#include "bridge/bridge.h"
#include "bridge/vendor_api.h"
#include "platform/dynamic_library.h"

namespace cv1 {

// The bridge through the vendor's library, loaded at run time by file name with
// every entry point looked up by name. A library that cannot be loaded, or that
// lacks any entry point, behaves as an absent bridge: CH341GetVerIC answers 0
// and no call goes anywhere.
class VendorLibraryBridge final : public Bridge {
public:
    explicit VendorLibraryBridge(std::string libraryName);
    ~VendorLibraryBridge() override;

    bool CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) override;
    bool CH341OpenDevice(std::uint32_t index) override;
    void CH341CloseDevice(std::uint32_t index) override;
    std::uint32_t CH341GetVerIC(std::uint32_t index) override;
    bool CH341SetStream(std::uint32_t index, std::uint32_t mode) override;
    bool CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override;
    bool CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) override;
    bool CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                        std::uint32_t data) override;
    void reload() override;
    std::string loadProblem() const override { return problem_; }

private:
    struct EntryPoints {
        vendor::OpenDeviceFn openDevice = nullptr;
        vendor::CloseDeviceFn closeDevice = nullptr;
        vendor::GetVerICFn getVerIC = nullptr;
        vendor::SetStreamFn setStream = nullptr;
        vendor::StreamI2CFn streamI2C = nullptr;
        vendor::GetInputFn getInput = nullptr;
        vendor::SetOutputFn setOutput = nullptr;
        vendor::SetDeviceNotifyFn setDeviceNotify = nullptr;
    };

    void load();
    bool usable() const { return problem_.empty(); }
    void registerNotify();

    std::string libraryName_;
    platform::DynamicLibrary library_;
    EntryPoints entry_;
    std::string problem_;
    bool notifyWanted_ = false;
    std::uint32_t notifyIndex_ = 0;  // the device index the notify routine is registered for
};

}  // namespace cv1
