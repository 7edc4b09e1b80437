#pragma once

#include <wx/app.h>
#include <wx/cmdline.h>

#include <string>

#include "backends/make_bridge.h"

namespace cv1::gui {

// The program's options as its command line gave them.
struct ProgramOptions {
    BridgeChoice bridge;
    // Why the --bridge value cannot be used (malformed, or given more than
    // once); empty when it can.
    std::string bridgeProblem;
    std::string hubTool;
    std::string traceFile;
};

// The program's own options, added to `parser`.
void AddProgramOptions(wxCmdLineParser& parser);
// What a parsed command line chose. Without --bridge, the platform's default.
ProgramOptions ReadProgramOptions(const wxCmdLineParser& parser);

// The application: reads `--bridge`, builds the shared state, runs the main
// window modally and ends when it closes.
class CZorvanCV1App final : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;

private:
    // Taken apart when the command line is read.
    ProgramOptions options_;
    // Set when the program must end before its window opens.
    bool runWindow_ = true;
    int exitCode_ = 0;
};

}  // namespace cv1::gui
