#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/clock.h"

namespace cv1::cli {

// One converter of a line: the bridge that reaches it, whose text also names
// it in the progress rows, the table and the report.
struct LineUnit {
    BridgeChoice bridge;
    // How many units the line has, this one among them: work that must hear
    // from every unit before it goes on waits for that many.
    std::size_t lineSize = 1;
};

// The converters the global options name: every --bridge as given, with
// --all each expanded to every bridge of its kind that is plugged in. Throws
// InputError when a bridge is named twice (however it is written),
// std::runtime_error when --all finds none.
std::vector<LineUnit> lineUnits(const GlobalOptions& options, const Clock& clock);

// A file of the line's for one unit: `path` with the unit's name, kept to
// letters, digits, dots and dashes, put before the extension
// ("backup.bin" for usb:1-4.2 becomes "backup-usb_1-4.2.bin").
std::string unitFilePath(const std::string& path, const LineUnit& unit);

}  // namespace cv1::cli
