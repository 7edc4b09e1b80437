#pragma once

#include <filesystem>
#include <string>

#include "hubtool/hub_tool_output.h"

namespace cv1::hubtool {

// The outside console program that updates the hub and PD firmware.
inline constexpr const char* HubToolName = "VLIHubWinUSBConsoleTool.exe";

enum class HubToolMode {
    VersionQuery = 0,  // "/F0": prints the hub's and the PD controller's versions
    Update = 1,        // no arguments: writes the files named in Setting.ini
};

// Where the hub tool is run from, or why it cannot be.
struct HubToolLocation {
    std::filesystem::path program;
    std::string problem;
};

// `named` is the --hub-tool option: when given, that file and no other.
// Otherwise the tool is looked for beside this program, then on PATH.
HubToolLocation LocateHubTool(const std::string& named);

// One run's result. A tool that cannot be started gives empty output and
// says why in `problem`.
struct HubToolRun {
    std::string output;
    std::string problem;
    int exitCode = 0;
};

// Runs the tool in `mode` and reads all it prints, telling `observer` of each
// line it recognises, then of the run's end. Waits as long as the tool runs.
HubToolRun RunHubTool(HubToolMode mode, const HubToolLocation& tool, HubToolObserver& observer);

}  // namespace cv1::hubtool
