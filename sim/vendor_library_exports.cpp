// The simulated converter built as a stand-in for the bridge vendor's library:
// it exports the same entry points, so the program's run-time loading path can
// be exercised for real. It is set up from the environment variable CV1_SIM,
// with the same words as a `sim:` bridge spec (default: a connected
// "DP Emulator"). Besides the vendor's entry points it exports Cv1SimPlug, so
// tests and demonstrations can plug and unplug the simulated bridge.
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

#if defined(_WIN32)
#define CV1_EXPORT extern "C" __declspec(dllexport)
#else
#define CV1_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using namespace cv1;
using namespace cv1::vendor;

namespace {

// The device of this library image; its state goes to the state file when the
// image is unloaded.
class Device {
public:
    Device() {
        const char* words = std::getenv("CV1_SIM");
        try {
            const sim::SimOptions options = sim::parseSimOptions(words != nullptr ? words : "emulator");
            bridge_ = std::make_unique<sim::SimBridge>(options, clock_);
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
    SystemClock clock_;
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

// The vendor's library takes at most this many bytes a call either way.
constexpr ULong MaxBufferLength = 0x1000;

// A raw stream through the simulated chip, its answer packets in `answers`;
// false for a call the library would fail. A stream that breaks the chip's
// rules fails too, with the rule on standard error, so that a fault in the
// program's streams cannot pass unnoticed.
bool rawStream(ULong length, const void* buffer, std::vector<std::vector<std::uint8_t>>& answers) {
    sim::SimBridge* bridge = simulator();
    if (bridge == nullptr || device().rawStream() == sim::RawStreamAnswers::Refused) return false;
    if (length == 0 || buffer == nullptr || length > MaxBufferLength) return false;
    const std::size_t faultsBefore = bridge->rawStreamFaults().size();
    const bool done = bridge->rawStream({static_cast<const std::uint8_t*>(buffer), length}, answers);
    const std::vector<std::string> faults = bridge->rawStreamFaults();
    for (std::size_t i = faultsBefore; i < faults.size(); ++i)
        std::fprintf(stderr, "simulated bridge: malformed command stream: %s\n", faults[i].c_str());
    return done;
}

void rawStreamFault(const char* what) { std::fprintf(stderr, "simulated bridge: %s\n", what); }

}  // namespace

CV1_EXPORT void* CV1_VENDOR_CALL CH341OpenDevice(ULong index) {
    sim::SimBridge* bridge = simulator();
    if (bridge != nullptr && bridge->CH341OpenDevice(index)) return bridge;
    return reinterpret_cast<void*>(~std::uintptr_t{0});
}

CV1_EXPORT void CV1_VENDOR_CALL CH341CloseDevice(ULong index) {
    if (sim::SimBridge* bridge = simulator()) bridge->CH341CloseDevice(index);
}

CV1_EXPORT ULong CV1_VENDOR_CALL CH341GetVerIC(ULong index) {
    sim::SimBridge* bridge = simulator();
    return bridge != nullptr ? bridge->CH341GetVerIC(index) : 0;
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341SetStream(ULong index, ULong mode) {
    sim::SimBridge* bridge = simulator();
    return bridge != nullptr && bridge->CH341SetStream(index, mode);
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341StreamI2C(ULong index, ULong writeLength, void* writeBuffer, ULong readLength,
                                               void* readBuffer) {
    sim::SimBridge* bridge = simulator();
    if (bridge == nullptr) return 0;
    if ((writeLength != 0 && writeBuffer == nullptr) || (readLength != 0 && readBuffer == nullptr)) return 0;
    return bridge->CH341StreamI2C(index, {static_cast<const std::uint8_t*>(writeBuffer), writeLength},
                                  {static_cast<std::uint8_t*>(readBuffer), readLength});
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341WriteData(ULong, void* buffer, ULong* ioLength) {
    if (ioLength == nullptr) return 0;
    std::vector<std::vector<std::uint8_t>> answers;
    const bool done = rawStream(*ioLength, buffer, answers);
    if (done && !answers.empty()) {
        // The chip keeps them for whoever reads next: a stream that asks for
        // answers belongs in CH341WriteRead.
        rawStreamFault("CH341WriteData was given commands that ask for answers");
        return 0;
    }
    if (!done) *ioLength = 0;
    return done;
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341WriteRead(ULong, ULong writeLength, void* writeBuffer, ULong readStep,
                                               ULong readTimes, ULong* readLength, void* readBuffer) {
    if (readLength == nullptr) return 0;
    *readLength = 0;
    if (readBuffer == nullptr || readStep == 0 || readTimes == 0 || readTimes > MaxBufferLength / readStep) return 0;
    std::vector<std::vector<std::uint8_t>> answers;
    if (!rawStream(writeLength, writeBuffer, answers)) return 0;
    // Each read takes one answer packet; reading more than come waits in
    // vain, fewer leaves answers in the chip for the next caller.
    if (answers.size() != readTimes) {
        rawStreamFault("CH341WriteRead read a different number of answer packets than the commands ask for");
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(readBuffer);
    ULong got = 0;
    for (const std::vector<std::uint8_t>& packet : answers) {
        if (packet.size() > readStep) {
            rawStreamFault("an answer packet is longer than CH341WriteRead's read step");
            return 0;
        }
        for (const std::uint8_t byte : packet)
            out[got++] = device().rawStream() == sim::RawStreamAnswers::Wrong ? static_cast<std::uint8_t>(byte ^ 0x01)
                                                                              : byte;
    }
    *readLength = got;
    return 1;
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341GetInput(ULong index, ULong* pinStates) {
    sim::SimBridge* bridge = simulator();
    if (bridge == nullptr || pinStates == nullptr) return 0;
    std::uint32_t pins = *pinStates;
    const bool ok = bridge->CH341GetInput(index, pins);
    *pinStates = pins;
    return ok;
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341SetOutput(ULong index, ULong enable, ULong directionMask, ULong data) {
    sim::SimBridge* bridge = simulator();
    return bridge != nullptr && bridge->CH341SetOutput(index, enable, directionMask, data);
}

CV1_EXPORT Bool CV1_VENDOR_CALL CH341SetDeviceNotify(ULong index, const char*, NotifyRoutine routine) {
    sim::SimBridge* bridge = simulator();
    if (bridge == nullptr) return 0;
    DeviceNotifyRoutine forward;
    if (routine != nullptr) forward = [routine](std::uint32_t event) { routine(event); };
    return bridge->CH341SetDeviceNotify(index, std::move(forward));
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
