#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/line_report.h"
#include "cli/record_keeping.h"
#include "cli/unit_progress.h"

namespace cv1::cli {

// What every record of one command's run shares.
struct RunFacts {
    std::string operation;  // "firmware update", "edid set", ...
    std::optional<LineFile> file;
};

// `work` as it is, and one record per converter it runs on, kept in `keeping`
// when the converter's work has ended (however it ended): the slot, the
// operator's label for the unit, the model and firmware version found before
// and after, the result and its reason.
UnitWork recordedWork(const GlobalOptions& options, const RunFacts& facts, RecordKeeping& keeping, UnitWork work);

// The words after the program's name in `arguments`, as a record shows them:
// a word holding a blank or a quote is put in double quotes.
std::string commandWords(const std::vector<std::string>& arguments);

}  // namespace cv1::cli
