#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/bridge_choice.h"
#include "backends/make_bridge.h"
#include "platform/clock.h"
#include "vocabulary/i2c_speed.h"

namespace cv1 {

// One step of the first-contact diagnosis: what was checked, what was found
// and, when it failed, what the operator should do about it.
struct DoctorCheck {
    enum class Result { Passed, Failed, NotNeeded };
    std::string name;
    Result result = Result::Passed;
    std::string found;
    std::string fix;  // only on failure
    // The fix is to run cv1 doctor: a front end that points to the doctor
    // has said so already.
    bool fixIsDoctor = false;
};

struct DoctorOptions {
    BridgeChoice bridge;
    std::string traceFile;  // empty: no trace
    std::uint32_t speedPosition = DefaultSpeedPosition;  // the I2C clock to try first
};

// Runs the checks in order, from finding the bridge to reading the
// converter's flash, and stops after a failure the later checks depend on.
// The converter is reached through a session of its own, on the device index
// the choice names. The bridge is made on the clock it keeps
// (makeClockedBridge); over USB the doctor opens the bus the choice takes
// itself (usbTargetOf).
std::vector<DoctorCheck> runDoctor(const DoctorOptions& options);
// The same on a given clock and, for usb and usb-sim: choices, a given USB bus
// made with that clock.
std::vector<DoctorCheck> runDoctor(const DoctorOptions& options, std::unique_ptr<Clock> clock,
                                   std::optional<UsbTarget> usb);

// The check that fails for a bridge no session reached, worded as the doctor
// words it, from what starting the session found: the backend could not load
// (`loadProblem`, not empty), no device opened (`opened` false), or a device
// opened but gives no chip version. For the window, which has no terminal.
DoctorCheck unansweredBridgeCheck(const BridgeChoice& choice, const std::string& loadProblem, bool opened);

// True when every check passed or was not needed.
bool allPassed(const std::vector<DoctorCheck>& checks);

}  // namespace cv1
