#include "cli/converter_command.h"

#include <cstdio>
#include <iostream>

#include "cli/command_exit.h"
#include "cli/console_unit.h"
#include "cli/line_command.h"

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
    if (options.line())
        runLineCommand(options, command, file, work);
    else
        runOnOneConverter(options, work);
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
