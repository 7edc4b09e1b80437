#pragma once

#include <bitset>
#include <string>

#include "bridge/bridge.h"
#include "bridge/vendor_api.h"
#include "ch341/ch341_stream_batch.h"
#include "platform/clock.h"
#include "platform/dynamic_library.h"

namespace cv1 {

// The bridge through the vendor's library, loaded at run time by file name with
// every entry point looked up by name. A library that cannot be loaded, or that
// lacks any entry point, behaves as an absent bridge: CH341GetVerIC answers 0
// and no call goes anywhere.
//
// With the library's raw stream calls (CH341WriteData, CH341WriteRead) the
// bridge offers the combined transport: once switched on, and while an
// operation holds the bus, its accesses go into the chip's command stream as
// over USB, writes queued until a read, flush, pause or the end of the hold
// sends them, each stream in one call that also reads back every
// transaction's acknowledge status. A library without those calls, or a
// bridge told `allowCombined` false, makes one call per access.
class VendorLibraryBridge final : public Bridge {
public:
    // A library that keeps simulated time (the simulator's build) is handed
    // `hostClock`, when one is given, for each device index before the first
    // call that names it after every load.
    explicit VendorLibraryBridge(std::string libraryName, bool allowCombined = true,
                                 const Clock* hostClock = nullptr);
    // The same on `library`, loaded from `libraryName` already (by whoever
    // had to know what it offers before the bridge was made), so that it is
    // not loaded twice.
    VendorLibraryBridge(platform::DynamicLibrary library, std::string libraryName, bool allowCombined = true,
                        const Clock* hostClock = nullptr);
    // Entry points already in this process, with no library to load or
    // unload (the simulator's, for the benchmark); `name` is for messages.
    VendorLibraryBridge(const vendor::EntryPoints& entryPoints, std::string name, bool allowCombined = true);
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

    void beginBatch() override { held_ = true; }
    void endBatch() override;
    void flush() override;
    void pauseStream(std::uint32_t microseconds) override;
    bool queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override;
    std::uint64_t takeUnansweredQueued() override;
    bool combinesAccesses() const override { return combined_; }
    bool offersCombined() const override;
    void useCombined(bool use) override;

private:

    void load();
    // Looks up the entry points of `library`, loaded or not, and keeps it.
    void take(platform::DynamicLibrary library);
    bool usable() const { return problem_.empty(); }
    void followHostClock(std::uint32_t index);
    // Lets go of the devices handed the host clock, which may end before the
    // library image does.
    void releaseHostClock();
    void registerNotify();
    bool combining() const { return combined_ && held_; }
    // An access into the stream; false when what was queued had to go first
    // and failed.
    bool add(std::uint32_t index, std::span<const std::uint8_t> write, std::span<std::uint8_t> read, bool queued);
    // Sends what is queued; with `waitForChip` the call returns only once the
    // chip has worked through it.
    bool send(bool waitForChip);
    bool sendThrough(Ch341Exchange& exchange);

    std::string libraryName_;
    const Clock* hostClock_ = nullptr;
    vendor::FollowClockFn followClock_ = nullptr;
    std::bitset<16> clockFollowed_;  // the device indexes handed the host clock since the load
    platform::DynamicLibrary library_;
    vendor::EntryPoints entry_;
    bool inProcess_ = false;  // no library behind the entry points
    std::string problem_;
    bool notifyWanted_ = false;
    bool allowCombined_;
    bool combined_ = false;
    bool held_ = false;  // an operation holds the bus
    std::uint32_t streamIndex_ = 0;
    Ch341StreamBatch pending_;
    // Queued writes nothing acknowledged, not yet taken; whether the last
    // access sent at once was acknowledged.
    Ch341StreamOutcome tally_;
    std::uint32_t notifyIndex_ = 0;  // the device index the notify routine is registered for
};

}  // namespace cv1
