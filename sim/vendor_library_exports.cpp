// The simulated converter built as a stand-in for the bridge vendor's library:
// it exports the same entry points, so the program's run-time loading path can
// be exercised for real. It is set up from the environment variable CV1_SIM,
// with the same words as a `sim:` bridge spec (default: a connected
// "DP Emulator"). Besides the vendor's entry points it exports Cv1SimPlug, so
// tests and demonstrations can plug and unplug the simulated bridge, and
// Cv1SimFollowClock, through which a program hands the device its clock.
//
// The program unloads and reloads this library on every device arrival, as it
// does the vendor's; a real device is still there afterwards with everything
// it held. With `state=FILE` in CV1_SIM the device is written to FILE when the
// library is unloaded and taken up again when it is loaded, in this process or
// the next one.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/utf8_path.h"

#include "bridge/vendor_api.h"
#include "sim_bridge.h"
#include "sim_vendor_calls.h"

#if defined(_WIN32)
#define CV1_EXPORT extern "C" __declspec(dllexport)
#else
#define CV1_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using namespace cv1;
using namespace cv1::vendor;

namespace {

// The device's time: real time, until the program hands over its own clock.
// The program does that right after loading the library, before its first
// call, so the device never sees time jump.
class FollowedClock final : public Clock {
public:
    void follow(ClockNowFn now, const void* clock) {
        std::lock_guard lock(mutex_);
        now_ = now;
        clock_ = clock;
    }
    void sleepMs(std::uint32_t milliseconds) override { system_.sleepMs(milliseconds); }
    std::uint64_t monotonicMs() const override {
        std::lock_guard lock(mutex_);
        return now_ != nullptr ? now_(clock_) : system_.monotonicMs();
    }

private:
    mutable std::mutex mutex_;
    ClockNowFn now_ = nullptr;
    const void* clock_ = nullptr;
    SystemClock system_;
};

FollowedClock& deviceClock() {
    static FollowedClock clock;
    return clock;
}

// The device of this library image; its state goes to the state file when the
// image is unloaded.
class Device {
public:
    Device() {
        const char* words = std::getenv("CV1_SIM");
        try {
            const sim::SimOptions options = sim::parseSimOptions(words != nullptr ? words : "emulator");
            bridge_ = std::make_unique<sim::SimBridge>(options, deviceClock());
            stateFile_ = options.stateFile;
            rawStream_ = options.rawStream;
            std::error_code missing;
            if (stateFile_ && std::filesystem::exists(platform::pathFromUtf8(*stateFile_), missing))
                bridge_->loadState(*stateFile_);
        } catch (const std::exception& error) {
            // A library cannot refuse to load; it answers as an absent bridge.
            std::fprintf(stderr, "CV1_SIM: %s\n", error.what());
            bridge_.reset();
        }
    }

    ~Device() {
        if (!bridge_ || !stateFile_) return;
        try {
            bridge_->saveState(*stateFile_);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "CV1_SIM: %s\n", error.what());
        }
    }

    sim::SimBridge* bridge() { return bridge_.get(); }
    sim::RawStreamAnswers rawStream() const { return rawStream_; }

private:
    std::unique_ptr<sim::SimBridge> bridge_;
    std::optional<std::string> stateFile_;
    sim::RawStreamAnswers rawStream_ = sim::RawStreamAnswers::Right;
};

Device& device() {
    static std::once_flag once;
    static std::unique_ptr<Device> device;
    std::call_once(once, [] { device = std::make_unique<Device>(); });
    return *device;
}

sim::SimBridge* simulator() { return device().bridge(); }

// The entry points, answered by this image's device.
const vendor::EntryPoints& entryPoints() {
    static std::once_flag once;
    std::call_once(once, [] { sim::serveVendorCalls(simulator(), device().rawStream()); });
    return sim::simVendorEntryPoints();
}

}  // namespace

CV1_EXPORT void* CV1_VENDOR_CALL CH341OpenDevice(ULong index) { return entryPoints().openDevice(index); }

CV1_EXPORT void CV1_VENDOR_CALL CH341CloseDevice(ULong index) { entryPoints().closeDevice(index); }

CV1_EXPORT ULong CV1_VENDOR_CALL CH341GetVerIC(ULong index) { return entryPoints().getVerIC(index); }

CV1_EXPORT Bool CV1_VENDOR_CALL CH341SetStream(ULong index, ULong mode) { return entryPoints().setStream(index, mode); }

CV1_EXPORT Bool CV1_VENDOR_CALL CH341StreamI2C(ULong index, ULong writeLength, void* writeBuffer, ULong readLength,
                                               void* readBuffer) {
    return entryPoints().streamI2C(index, writeLength, writeBuffer, readLength, readBuffer);
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341WriteData(ULong index, void* buffer, ULong* ioLength) {
    return entryPoints().writeData(index, buffer, ioLength);
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341WriteRead(ULong index, ULong writeLength, void* writeBuffer, ULong readStep,
                                               ULong readTimes, ULong* readLength, void* readBuffer) {
    return entryPoints().writeRead(index, writeLength, writeBuffer, readStep, readTimes, readLength, readBuffer);
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341GetInput(ULong index, ULong* pinStates) {
    return entryPoints().getInput(index, pinStates);
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341SetOutput(ULong index, ULong enable, ULong directionMask, ULong data) {
    return entryPoints().setOutput(index, enable, directionMask, data);
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341SetDeviceNotify(ULong index, const char* deviceId, NotifyRoutine routine) {
    return entryPoints().setDeviceNotify(index, deviceId, routine);
}

// Not a vendor entry point: plugs (non-zero) or unplugs (zero) the simulated
// bridge, which reports the event through the registered notify routine.
CV1_EXPORT void CV1_VENDOR_CALL Cv1SimPlug(int plugged) {
    sim::SimBridge* bridge = simulator();
    if (bridge == nullptr) return;
    if (plugged != 0)
        bridge->plug();
    else
        bridge->unplug();
}

// Not a vendor entry point: from now on the device keeps the time of the
// program's clock, read through `now`.
CV1_EXPORT void CV1_VENDOR_CALL Cv1SimFollowClock(ClockNowFn now, const void* clock) {
    deviceClock().follow(now, clock);
}
