#include "cli/converter_command.h"

#include <cstdio>
#include <iostream>

#include "cli/command_exit.h"
#include "cli/console_unit.h"
#include "cli/line_command.h"
#include "cli/operation_recorder.h"
#include "cli/record_keeping.h"

namespace cv1::cli {

namespace {

constexpr char ConnectingPhase[] = "Connecting";

void runOnOneConverter(const GlobalOptions& options, const UnitWork& work) {
    DeviceResult result;
    {
        ConsoleUnitProgress progress(std::cout, std::cerr, stderr);
        result = work(LineUnit{options.bridge}, progress, {});
        progress.finish();
    }
    if (result.outcome == DeviceResult::Outcome::Refused) throw InputError(result.text);
    if (!result.succeeded()) throw DeviceWorkFailed(result.text);
    if (!result.text.empty()) std::cout << result.text << '\n';
}

}  // namespace

void runOnConverters(const GlobalOptions& options, const std::string& command, const std::optional<LineFile>& file,
                     const UnitWork& work) {
    // The store is open before any converter hears anything: a run whose
    // records cannot be kept does not begin.
    const std::unique_ptr<RecordKeeping> keeping = openRecordKeeping(options);
    const UnitWork recorded = recordedWork(options, {command, file}, *keeping, work);
    try {
        if (options.line())
            runLineCommand(options, command, file, recorded);
        else
            runOnOneConverter(options, recorded);
    } catch (...) {
        keeping->finish();
        throw;
    }
    if (!keeping->finish())
        throw DeviceWorkFailed("the work was done, but its record was not kept (see above); keep the records "
                               "elsewhere with --records, or write them down by hand");
}

ConnectedConverter connectUnit(const LineUnit& unit, const GlobalOptions& options, UnitProgress& progress) {
    progress.phase(ConnectingPhase);
    ConnectedConverter converter = connectConverter(unit.bridge, progress.fileFor(options.traceFile));
    progress.connected(converter.connection);
    return converter;
}

DeviceResult finishUnit(ConverterSession& session, UnitProgress& progress, DeviceResult result) {
    progress.ended(session);
    return result;
}

}  // namespace cv1::cli
