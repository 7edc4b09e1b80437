#pragma once

#include <string>

namespace CLI {
class App;
}

namespace cv1::cli {

// What every command shares: the global options.
struct GlobalOptions {
    std::string bridgeSpec;  // main() starts it at the system's default bridge
    std::string traceFile;  // empty: no trace
};

void addStatusCommand(CLI::App& app, const GlobalOptions& options);
void addResetCommand(CLI::App& app, const GlobalOptions& options);
void addEdidCommand(CLI::App& app, const GlobalOptions& options);
// The editor's commands under "cv1 edid".
void addEdidEditorCommands(CLI::App& edid);
// set, write, study and export under `cv1 edid`.
void addEdidTransferCommands(CLI::App& edid, const GlobalOptions& options);
void addFirmwareCommand(CLI::App& app, const GlobalOptions& options);
void addHubCommand(CLI::App& app);
// The step-by-step check of bridge and converter for first contact with hardware.
void addDoctorCommand(CLI::App& app, const GlobalOptions& options);

}  // namespace cv1::cli
