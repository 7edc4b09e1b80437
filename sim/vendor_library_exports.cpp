// The simulated converter built as a stand-in for the bridge vendor's library:
// it exports the same entry points, so the program's run-time loading path can
// be exercised for real. It is set up from the environment variable CV1_SIM,
// with the same words as a `sim:` bridge value (default: a connected
// "DP Emulator"). Like the vendor's library it has devices at its device
// indexes: one at index 0, or with `devices=N` one at each of 0 to N-1, each
// its own bridge and converter; the other indexes answer as no device does.
// Besides the vendor's entry points it exports Cv1SimPlug, so tests and
// demonstrations can plug and unplug a simulated bridge, and
// Cv1SimFollowClock, through which a program hands a device its clock.
//
// The program unloads and reloads this library on every device arrival, as it
// does the vendor's; a real device is still there afterwards with everything
// it held. With `state=FILE` in CV1_SIM the device is written to FILE when the
// library is unloaded and taken up again when it is loaded, in this process or
// the next one.

#include <array>
#include <cstdint>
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

// A device's time: real time, until the program hands over its own clock.
// The program does that before its first call for the device, so the device
// never sees time jump. When the program lets go of the device (its clock is
// about to end), the device goes on from the program's time in real time, so
// that what it keeps afterwards (its state, written when the library is
// unloaded) is measured without a jump and without the program's clock.
class FollowedClock final : public Clock {
public:
    void follow(ClockNowFn now, const void* clock) {
        std::lock_guard lock(mutex_);
        if (now == nullptr && now_ != nullptr)
            offsetMs_ = static_cast<std::int64_t>(now_(clock_)) - static_cast<std::int64_t>(system_.monotonicMs());
        now_ = now;
        clock_ = clock;
    }
    void sleepMs(std::uint32_t milliseconds) override { system_.sleepMs(milliseconds); }
    std::uint64_t monotonicMs() const override {
        std::lock_guard lock(mutex_);
        if (now_ != nullptr) return now_(clock_);
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(system_.monotonicMs()) + offsetMs_);
    }

private:
    mutable std::mutex mutex_;
    ClockNowFn now_ = nullptr;
    const void* clock_ = nullptr;
    std::int64_t offsetMs_ = 0;
    SystemClock system_;
};

FollowedClock& deviceClock(std::size_t index) {
    static std::array<FollowedClock, DeviceIndexes> clocks;
    return clocks[index];
}

// One device of this library image; its state goes to its state file when the
// image is unloaded.
class Device {
public:
    Device(sim::SimOptions options, std::size_t index) {
        if (options.flashFile) options.flashFile = sim::deviceFile(*options.flashFile, index);
        if (options.stateFile) options.stateFile = sim::deviceFile(*options.stateFile, index);
        bridge_ = std::make_unique<sim::SimBridge>(options, deviceClock(index));
        stateFile_ = options.stateFile;
        std::error_code missing;
        if (stateFile_ && std::filesystem::exists(platform::pathFromUtf8(*stateFile_), missing))
            bridge_->loadState(*stateFile_);
    }

    ~Device() {
        if (!stateFile_) return;
        try {
            bridge_->saveState(*stateFile_);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "CV1_SIM: %s\n", error.what());
        }
    }

    sim::SimBridge* bridge() { return bridge_.get(); }

private:
    std::unique_ptr<sim::SimBridge> bridge_;
    std::optional<std::string> stateFile_;
};

// The devices the words give this image.
class Devices {
public:
    Devices() {
        const char* words = std::getenv("CV1_SIM");
        try {
            const sim::SimOptions options = sim::parseSimOptions(words != nullptr ? words : "emulator");
            rawStream_ = options.rawStream;
            for (std::size_t index = 0; index < options.devices; ++index)
                devices_.push_back(std::make_unique<Device>(options, index));
        } catch (const std::exception& error) {
            // A library cannot refuse to load; it answers as if no bridge were
            // plugged in.
            std::fprintf(stderr, "CV1_SIM: %s\n", error.what());
            devices_.clear();
        }
    }

    std::vector<sim::SimBridge*> bridges() const {
        std::vector<sim::SimBridge*> bridges;
        for (const auto& device : devices_) bridges.push_back(device->bridge());
        return bridges;
    }
    sim::RawStreamAnswers rawStream() const { return rawStream_; }

private:
    std::vector<std::unique_ptr<Device>> devices_;
    sim::RawStreamAnswers rawStream_ = sim::RawStreamAnswers::Right;
};

Devices& devices() {
    static std::once_flag once;
    static std::unique_ptr<Devices> devices;
    std::call_once(once, [] { devices = std::make_unique<Devices>(); });
    return *devices;
}

// The simulated bridge at `index`, or null where the library has none.
sim::SimBridge* simulator(ULong index) {
    const std::vector<sim::SimBridge*> bridges = devices().bridges();
    return index < bridges.size() ? bridges[index] : nullptr;
}

// The entry points, answered by this image's devices.
const vendor::EntryPoints& entryPoints() {
    static std::once_flag once;
    std::call_once(once, [] { sim::serveVendorCalls(devices().bridges(), devices().rawStream()); });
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
// bridge at `index`, which reports the event through the notify routine
// registered for it.
CV1_EXPORT void CV1_VENDOR_CALL Cv1SimPlug(ULong index, int plugged) {
    sim::SimBridge* bridge = simulator(index);
    if (bridge == nullptr) return;
    if (plugged != 0)
        bridge->plug();
    else
        bridge->unplug();
}

// Not a vendor entry point: from now on the device at `index` keeps the time
// of the program's clock, read through `now`; a null `now` lets go of it.
CV1_EXPORT void CV1_VENDOR_CALL Cv1SimFollowClock(ULong index, ClockNowFn now, const void* clock) {
    if (index < DeviceIndexes) deviceClock(index).follow(now, clock);
}
