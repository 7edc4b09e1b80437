#include "gui/app.h"

#include <wx/msgout.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "backends/bridge_listing.h"
#include "backends/make_bridge.h"
#include "gui/app_state.h"
#include "gui/compact_style.h"
#include "gui/main_dlg.h"
#include "gui/modeless_input.h"
#include "gui/operator_folder.h"
#include "gui/terminal_note.h"
#include "gui/wx_operator.h"
#include "vocabulary/input_error.h"
#include "resources/strings.h"

namespace cv1::gui {
namespace {

constexpr int ExitUsage = 2;

// Why the program cannot start: on stderr where there is a terminal, in a
// message box on Windows, where a window program usually has none.
void Complain(const std::string& text) {
    wxMessageOutput::Get()->Printf("%s: %s\n", wxString(resources::ProgramName), wxString::FromUTF8(text));
}

}  // namespace

void CZorvanCV1App::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddOption("", "bridge", wxString::FromUTF8(std::string("bridge to use: ") + BridgeValueHelp));
    parser.AddOption("", "trace", "write every bridge call, with a timestamp, its arguments and result, into FILE");
    parser.AddOption("", "hub-tool", "the USB 3.0 hub and PD console tool to run (default: beside the program, else on PATH)");
}

bool CZorvanCV1App::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    std::string given = defaultBridgeValue();
    if (wxString choice; parser.Found("bridge", &choice)) given = choice.utf8_string();
    try {
        bridge_ = parseBridgeChoice(given);
    } catch (const InputError& error) {
        Complain(error.what());
        runWindow_ = false;
        exitCode_ = ExitUsage;
        return false;
    }
    if (wxString tool; parser.Found("hub-tool", &tool)) hubTool_ = tool.utf8_string();
    wxString trace;
    if (parser.Found("trace", &trace)) traceFile_ = trace.utf8_string();
    return true;
}

bool CZorvanCV1App::OnCmdLineHelp(wxCmdLineParser& parser) {
    parser.Usage();
    runWindow_ = false;
    exitCode_ = 0;
    return false;
}

bool CZorvanCV1App::OnCmdLineError(wxCmdLineParser& parser) {
    parser.Usage();
    runWindow_ = false;
    exitCode_ = ExitUsage;
    return false;
}

bool CZorvanCV1App::OnInit() {
    // Message boxes without a title of their own show the program file's
    // base name, which wx takes from argv[0].
    if (GetAppName().empty()) SetAppName(resources::ProgramName);
    SetVendorName(wxString::FromUTF8(resources::SettingsKeyName));
    UseCompactControls();
    // A failed command line has already said why; the run then ends with its
    // exit code instead of a window.
    wxApp::OnInit();
    return true;
}

int CZorvanCV1App::OnRun() {
    if (!runWindow_) return exitCode_;
    WorkInOperatorsFolder();

    // The window program waits in real time, and a simulated converter keeps
    // the same time.
    auto clock = std::make_unique<SystemClock>();
    std::unique_ptr<Bridge> bridge;
    std::string bridgeName;
    try {
        bridge = makeBridge(bridge_, *clock, {traceFile_});
        bridgeName = nameAmongOthers(bridge_, *clock);
    } catch (const std::exception& error) {
        Complain(error.what());
        return ExitUsage;
    }
    AppState state(std::move(bridge), std::move(clock));
    state.HubToolPath = hubTool_;
    state.BridgeIndex = bridge_.device();
    state.BridgeName = bridgeName;
    WxOperator op(GetAppName());
    CZorvanCV1Dlg window(state, op);
    // A missing library or a bridge that cannot be opened (no permission for
    // its USB device, several to choose from) is an absent bridge: the window
    // shows it as unconnected; the reason goes to the terminal for whoever
    // started it. The window has tried to open the bridge by now.
    if (const std::string problem = state.bridge().loadProblem(); !problem.empty()) NoteOnTerminal(problem);
    op.setOwner(&window);
    SetTopWindow(&window);
    window.CallAfter([&window] { LetOwnedWindowsTakeInput(window); });
    window.ShowModal();
    return 0;
}

}  // namespace cv1::gui
