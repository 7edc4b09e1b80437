#pragma once

#include <cstdint>

namespace cv1 {

// What the operator is to do next where each front end has its own means to
// do it: the window its buttons and its indicator, cv1 its commands. The work
// says what happened and names the step; each front end words the step.
enum class NextStep : std::uint8_t {
    None,
    // The bridge refused the reset line after an EDID was written: check the
    // USB connection, then reset the converter so that it takes the EDID.
    ResetToTakeEdid,
    // The bridge refused the reset line after the EDID was read back: check
    // the USB connection, reset the converter, then export again.
    ResetThenExportAgain,
    // The firmware answered nothing: reset the converter, see its firmware
    // version shown again, then try again.
    ResetUntilFirmwareShows,
};

}  // namespace cv1
