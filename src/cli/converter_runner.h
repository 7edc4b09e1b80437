#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "cli/commands.h"
#include "cli/line_report.h"
#include "cli/unit_progress.h"
#include "converter/converter_session.h"

namespace cv1::cli {

// One converter as a command's work gets it: connected, as the main window
// connects it, and held for the work.
class ConverterAtWork {
public:
    ConverterAtWork(const LineUnit& unit, ConverterSession& session, const ConnectionChange& connection,
                    UnitProgress& progress, std::stop_token stop)
        : unit(unit), session(session), connection(connection), progress(progress), stop(stop) {}

    const LineUnit& unit;
    ConverterSession& session;
    // What the connection round found: the caption, the model, the version.
    const ConnectionChange& connection;
    UnitProgress& progress;
    std::stop_token stop;

    // Said by work about to change the converter (an update's erase, a reset
    // pulse): what the converter reports is then read at the unit's end
    // however the work ends, unless it stopped before changing anything, since
    // the converter may no longer be what it was.
    void changing() { changing_ = true; }
    bool changed() const { return changing_; }

private:
    bool changing_ = false;
};

// A command's work on the converters the options name, as the command gives
// it: everything around the work (connecting, holding, the unit's end, the
// records) is the runner's.
struct ConverterTask {
    // What the records and a line's report call the work ("firmware update").
    std::string command{};
    // The file the work sends to every converter, for the records.
    std::optional<LineFile> file{};
    // The hold the work runs under, and what a refused hold calls the work.
    ConverterWork hold = ConverterWork::Operation;
    std::string holdName{};
    // Before the converter hears anything; throws to refuse the unit (a file
    // it would write that cannot be written).
    std::function<void(UnitProgress& progress)> beforeConnecting{};
    // When the converter could not be connected (`why` is the fault, a
    // NoBridgeError where no bridge answers), before that fault ends the unit.
    std::function<void(const LineUnit& unit, UnitProgress& progress, std::stop_token stop, const std::exception& why)>
        notConnected{};
    // The work itself. Its end is told to the unit's progress while the
    // converter is still connected and held: after a success, and after any
    // end but a stop once the work said changing().
    std::function<DeviceResult(ConverterAtWork& converter)> work{};
};

// Runs `task` on the converters the options name, one path for one converter
// and for a line alike. Each unit connects its converter at 100 kHz, the
// speed the window starts with (its trace in the unit's own file), and tells
// its progress what the connection found; simulated converters keep
// simulated time, so their waits pass at once. A unit where no bridge
// answers fails with the NoBridgeError's text.
// With one --bridge the work runs here, its progress and messages on
// standard error; a success's text goes to standard output, and a result
// that is not a success ends cv1 with its text (refused input exit 2, else
// 1). With several (or --all) it runs on each of the line as runLineCommand
// does.
void runOnConverters(const GlobalOptions& options, const ConverterTask& task);

// The task's work on one unit as runOnConverters runs it (without the
// records): connected, held and ended. It keeps a copy of `task`.
UnitWork unitWork(const GlobalOptions& options, ConverterTask task);

}  // namespace cv1::cli
