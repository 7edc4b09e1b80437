#pragma once

#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/converter_connection.h"
#include "cli/line_report.h"
#include "cli/unit_progress.h"

namespace cv1::cli {

// Runs a command's `work` on the converters the options name, one path for
// one converter and for a line alike. With one --bridge the work runs here,
// its progress and messages on standard error; a success's text goes to
// standard output, and a result that is not a success ends cv1 with its text
// (refused input exit 2, else 1). With several (or --all) it runs on each of
// the line as runLineCommand does. `command` and `file` name the work in a
// line's report.
void runOnConverters(const GlobalOptions& options, const std::string& command, const std::optional<LineFile>& file,
                     const UnitWork& work);

// Connects the unit's converter (its trace in the unit's own file) and tells
// `progress` what the connection found. Throws NoBridgeError when no bridge
// answers.
ConnectedConverter connectUnit(const LineUnit& unit, const GlobalOptions& options, UnitProgress& progress);

// A unit's end after `result`, told to `progress` while its converter is
// still connected.
DeviceResult finishUnit(ConverterSession& session, UnitProgress& progress, DeviceResult result);

}  // namespace cv1::cli
