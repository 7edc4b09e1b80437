#pragma once

#include <string>
#include <vector>

#include "backends/bridge_choice.h"

namespace CLI {
class App;
}

namespace cv1::cli {

// What every command shares: the global options.
struct GlobalOptions {
    std::vector<std::string> bridgeValues;  // every --bridge as given
    std::vector<BridgeChoice> bridges;  // the same, taken apart
    BridgeChoice bridge;  // the first --bridge, or the system's default bridge
    bool allBridges = false;  // --all: every bridge of the kind `bridge` names
    std::string traceFile;  // empty: no trace
    std::string reportFile;  // --report: the line's results as JSON; empty for none
    // Where the records of converter operations go (--records, --no-records).
    std::string records;
    bool noRecords = false;
    std::string station;  // --station: the records' station; empty for the host name
    std::vector<std::string> unitLabels;  // every --unit, one per --bridge in their order
    std::string commandWords;  // the command line after "cv1", for the records

    // Several converters at once: more than one --bridge, or --all.
    bool line() const { return allBridges || bridgeValues.size() > 1; }
};

void addStatusCommand(CLI::App& app, const GlobalOptions& options);
void addResetCommand(CLI::App& app, const GlobalOptions& options);
void addEdidCommand(CLI::App& app, const GlobalOptions& options);
// The editor's commands under "cv1 edid".
void addEdidEditorCommands(CLI::App& edid);
// build and mend under `cv1 edid`: sound EDIDs made from words or from another EDID.
void addEdidBuildCommand(CLI::App& edid);
void addEdidMendCommand(CLI::App& edid);
// set, write, study and export under `cv1 edid`.
void addEdidTransferCommands(CLI::App& edid, const GlobalOptions& options);
// info and diff under `cv1 edid`: the EDID report.
void addEdidReportCommands(CLI::App& edid, const GlobalOptions& options);
void addFirmwareCommand(CLI::App& app, const GlobalOptions& options);
void addHubCommand(CLI::App& app);
// The step-by-step check of bridge and converter for first contact with hardware.
void addDoctorCommand(CLI::App& app, const GlobalOptions& options);
// Listing, summing up and sending the production records.
void addRecordsCommand(CLI::App& app, const GlobalOptions& options);

}  // namespace cv1::cli
