#include "gui/app.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/bridge_listing.h"
#include "backends/make_bridge.h"
#include "gui/app_state.h"
#include "gui/compact_style.h"
#include "gui/main_dlg.h"
#include "gui/modeless_input.h"
#include "gui/operator_folder.h"
#include "gui/terminal_note.h"
#include "gui/unusable_bridge.h"
#include "gui/wx_operator.h"
#include "vocabulary/input_error.h"
#include "resources/strings.h"

namespace cv1::gui {
namespace {

constexpr int ExitUsage = 2;
constexpr int ExitNoWindow = 1;
constexpr char BridgeOption[] = "bridge";

std::string ValuesGiven(const std::vector<std::string>& values) {
    std::string list;
    for (const std::string& value : values) list += (list.empty() ? "" : ", ") + value;
    return list;
}

}  // namespace

void AddProgramOptions(wxCmdLineParser& parser) {
    parser.AddOption("", BridgeOption, wxString::FromUTF8(std::string("bridge to use: ") + BridgeValueHelp),
                     wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_MULTIPLE);
    parser.AddOption("", "trace", "write every bridge call, with a timestamp, its arguments and result, into FILE");
    parser.AddOption("", "hub-tool", "the USB 3.0 hub and PD console tool to run (default: beside the program, else on PATH)");
}

ProgramOptions ReadProgramOptions(const wxCmdLineParser& parser) {
    ProgramOptions options;
    std::vector<std::string> bridges;
    for (const wxCmdLineArg& argument : parser.GetArguments()) {
        if (argument.GetKind() == wxCMD_LINE_OPTION && argument.GetLongName() == BridgeOption)
            bridges.push_back(argument.GetStrVal().utf8_string());
    }
    // The window works with one converter; taking one of several silently
    // would work with a converter the operator may not have meant.
    if (bridges.size() > 1) {
        options.bridgeProblem = "--bridge was given " + std::to_string(bridges.size()) + " times (" +
                                ValuesGiven(bridges) +
                                "), and the window works with one converter: start the program again with one "
                                "--bridge value. cv1 works with several converters on a line.";
    }
    const std::string given = bridges.empty() ? defaultBridgeValue() : bridges.front();
    if (options.bridgeProblem.empty()) {
        try {
            options.bridge = parseBridgeChoice(given);
        } catch (const InputError& error) {
            options.bridgeProblem = "The bridge given with --bridge cannot be used: " + std::string(error.what()) +
                                    ". Start the program again with a value it takes (--help lists them).";
        }
    }
    if (wxString tool; parser.Found("hub-tool", &tool)) options.hubTool = tool.utf8_string();
    if (wxString trace; parser.Found("trace", &trace)) options.traceFile = trace.utf8_string();
    return options;
}

void CZorvanCV1App::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    AddProgramOptions(parser);
}

bool CZorvanCV1App::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    options_ = ReadProgramOptions(parser);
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
    std::string problem = options_.bridgeProblem;
    if (problem.empty()) {
        try {
            bridge = makeBridge(options_.bridge, *clock, {options_.traceFile});
            bridgeName = nameAmongOthers(options_.bridge, *clock);
        } catch (const std::exception& error) {
            bridge.reset();
            // A reason that names the bridge itself (it is in use by another
            // program) is said as it is.
            problem = error.what();
            if (problem.find(options_.bridge.text) == std::string::npos)
                problem = "The bridge " + options_.bridge.text + " cannot be used: " + problem;
            else if (!problem.empty() && problem.front() >= 'a' && problem.front() <= 'z')
                problem.front() = static_cast<char>(problem.front() - 'a' + 'A');
        }
    }
    // A bridge that cannot be used leaves the window without a converter:
    // the operator sees it, and why, rather than a program that ends unseen.
    if (!problem.empty()) {
        NoteOnTerminal(problem);
        bridge = std::make_unique<UnusableBridge>(problem);
    }
    AppState state(std::move(bridge), std::move(clock), options_.bridge.device());
    state.HubToolPath = options_.hubTool;
    state.BridgeName = bridgeName;
    state.Choice = options_.bridge;
    state.BridgeProblem = problem;
    WxOperator op(GetAppName());
    std::unique_ptr<CZorvanCV1Dlg> window;
    try {
        window = std::make_unique<CZorvanCV1Dlg>(state, op);
    } catch (const WindowNotMade& error) {
        // No window, so no box either: where nothing can be shown, stderr.
        NoteOnTerminal(error.what());
        return ExitNoWindow;
    }
    // A missing library or a bridge that cannot be opened (no permission for
    // its USB device, several to choose from) is an absent bridge: the window
    // shows it as unconnected, with the reason; the reason goes to the
    // terminal too, for whoever started it there. The window has tried to
    // open the bridge by now.
    if (problem.empty()) {
        if (const std::string load = state.bridge().loadProblem(); !load.empty()) NoteOnTerminal(load);
    }
    op.setOwner(window.get());
    SetTopWindow(window.get());
    window->CallAfter([&window] { LetOwnedWindowsTakeInput(*window); });
    window->ShowModal();
    window.reset();
    return problem.empty() ? 0 : ExitUsage;
}

}  // namespace cv1::gui
