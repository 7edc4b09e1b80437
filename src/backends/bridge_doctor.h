#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/make_bridge.h"
#include "platform/clock.h"

namespace cv1 {

// One step of the first-contact diagnosis: what was checked, what was found
// and, when it failed, what the operator should do about it.
struct DoctorCheck {
    enum class Result { Passed, Failed, NotNeeded };
    std::string name;
    Result result = Result::Passed;
    std::string found;
    std::string fix;  // only on failure
};

struct DoctorOptions {
    std::string bridgeSpec;
    std::string traceFile;            // empty: no trace
    std::uint32_t speedPosition = 1;  // the I2C clock to try first (100 kHz, the tools' default)
};

// Runs the checks in order, from finding the bridge to reading the
// converter's flash, and stops after a failure the later checks depend on.
// `usb` is the USB bus for usb, usb:BUS-PORT and usb-sim: specs (see
// usbTargetOf); the other specs go through makeBridge.
std::vector<DoctorCheck> runDoctor(const DoctorOptions& options, Clock& clock, std::optional<UsbTarget> usb);

// True when every check passed or was not needed.
bool allPassed(const std::vector<DoctorCheck>& checks);

}  // namespace cv1
