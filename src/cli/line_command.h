#pragma once

#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/line_report.h"
#include "cli/line_runner.h"

namespace cv1::cli {

// A command on a line of converters: every unit the options name at once,
// their progress rows on standard error, the table on standard output, the
// report with --report. Ctrl-C stops units that have not started. Throws,
// naming how many, unless every unit succeeded: InputError when a unit
// refused the operator's input, else DeviceWorkFailed.
void runLineCommand(const GlobalOptions& options, const std::string& command, const std::optional<LineFile>& file,
                    const UnitWork& work);

// The same with the stop and the display given, as a test drives it; returns
// the records instead of printing them.
std::vector<UnitRecord> runLineUnits(const GlobalOptions& options, const UnitWork& work, LineDisplay& display,
                                     std::stop_token stop);

}  // namespace cv1::cli
