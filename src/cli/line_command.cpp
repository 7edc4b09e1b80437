/*
 * Runs one piece of work on every unit of a line and sums up the outcome. runLineCommand runs the
 * units under an interrupt watch and a live display, then prints the table, writes the report and
 * throws if a unit did not succeed. connectUnit and finishUnit are the steps a unit's work calls
 * before and after its own device access.
 */
#include "cli/line_command.h"

#include <iostream>

#include "cli/interrupt_watch.h"
#include "cli/line_display.h"

namespace cv1::cli {

namespace {

constexpr char ConnectingPhase[] = "Connecting";

}  // namespace

// Reads the version again only while the converter is marked as arrived; the result passes through
// unchanged either way.
DeviceResult finishUnit(ConverterSession& session, UnitProgress& progress, DeviceResult result) {
    if (session.cells().DeviceNotifyState.load() == DeviceEvent::Arrived) {
        ConverterBus& bus = session.bus();
        progress.versionAfter(VersionWord(ReadConverter(bus, BaseCaptionText)));
    }
    return result;
}

ConnectedConverter connectUnit(const LineUnit& unit, const GlobalOptions& options, UnitProgress& progress) {
    progress.phase(ConnectingPhase);
    // Each unit gets a trace file name of its own, so units running together do not share one.
    const std::string trace = options.traceFile.empty() ? std::string() : unitFilePath(options.traceFile, unit);
    ConnectedConverter converter = connectConverter(unit.bridge, trace);
    if (converter.connection.notice) progress.tell(*converter.connection.notice);
    const ConnectionChange& found = converter.connection;
    // No converter and no firmware each have a fixed word; otherwise the version read is shown, or
    // nothing if there was none.
    const std::string version = found.found == ConverterFound::Nothing      ? NoConverterWord
                                : found.found == ConverterFound::NoFirmware ? NoFirmwareWord
                                                                            : found.version.value_or("");
    progress.converter(found.model ? modelName(*found.model) : "", version);
    return converter;
}

std::vector<UnitRecord> runLineUnits(const GlobalOptions& options, const UnitWork& work, LineDisplay& display,
                                     std::stop_token stop) {
    // Listing the bridges touches no converter.
    SystemClock listingClock;
    return runLine(lineUnits(options, listingClock), work, display, stop);
}

void runLineCommand(const GlobalOptions& options, const std::string& command, const std::optional<LineFile>& file,
                    const UnitWork& work) {
    std::stop_source stop;
    std::vector<UnitRecord> records;
    {
        // The block ends the watch before the table is printed, so Ctrl-C has its former effect
        // again from there on.
        InterruptWatch watch(stop);
        const std::unique_ptr<LineDisplay> display = makeLineDisplay(stderr);
        records = runLineUnits(options, work, *display, stop.get_token());
    }
    printLineTable(std::cout, records);
    std::cout << std::flush;
    // Written before the throw below, so a failed run leaves its report too.
    if (!options.reportFile.empty()) writeLineReport(options.reportFile, command, file, records);
    std::size_t unsuccessful = 0;
    bool inputRefused = false;
    // One refusal outweighs other failures: with one refused and two failed of five, "3 of 5" is
    // thrown as InputError.
    for (const UnitRecord& record : records) {
        if (record.result != DeviceResult::Outcome::Succeeded) ++unsuccessful;
        if (record.result == DeviceResult::Outcome::Refused) inputRefused = true;
    }
    if (unsuccessful == 0) return;
    const std::string text = std::to_string(unsuccessful) + " of " + std::to_string(records.size()) +
                             " converters did not succeed; the table says which and why";
    // Input some converter refused has to change before the line is run again.
    if (inputRefused) throw InputError(text);
    throw DeviceWorkFailed(text);
}

}  // namespace cv1::cli
