#pragma once

#include <wx/app.h>
#include <wx/cmdline.h>

#include <string>

#include "backends/make_bridge.h"

namespace cv1::gui {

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
    BridgeChoice bridge_;
    std::string hubTool_;
    std::string traceFile_;
    // Set when the program must end before its window opens.
    bool runWindow_ = true;
    int exitCode_ = 0;
};

}  // namespace cv1::gui
