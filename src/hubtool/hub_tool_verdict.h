#pragma once

#include <string>
#include <string_view>

#include "hubtool/hub_tool_run.h"

namespace cv1::hubtool {

// What a version query printed, as the USB 3.0 window's version line shows it.
struct VersionLine {
    // "VER..." when the hub's version is missing.
    std::string text;
    // The hub's version was found; only then may an update be started.
    bool hubFound = false;
};

// The 25 characters from "Hub[1] FW Version is ", " , ", and the 28
// characters from "PD FW Version is " (or, without that marker, the first 28
// characters of the output); fewer where the output ends sooner.
VersionLine ScanVersionLine(std::string_view output);

// An update passed only when the output ends in "Return_Value = 0x1" and a
// carriage return and line feed; the same words earlier do not count.
bool UpdatePassed(std::string_view output);

// What the operator is told at an update's end.
inline constexpr const char* UpdateCompletedText = "Upgrade completed";
inline constexpr const char* UpdateFailedText = "Upgrade fail !!!";

// Why a run of the update did not pass, to be read beside
// "Upgrade fail !!!": the tool did not start, or it ended without passing.
std::string UpdateFailureReason(const HubToolRun& run);

// Why a version query found no hub, to be read beside "VER...".
std::string ScanFailureReason(const HubToolRun& run);

}  // namespace cv1::hubtool
