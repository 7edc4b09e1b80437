// Runs one scene of the operator's guide in the program's own windows, on the
// simulated converter and in real time, and stops where its picture is: the
// title of the window to take goes into the ready file, and the windows stay
// as they are until the process is ended. scripts/guide-pictures.sh takes
// the pictures.
//
//   cv1_guide_scenes --list
//   cv1_guide_scenes --scene NAME --ready-file FILE [--hub-tool PATH]

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "backends/make_bridge.h"
#include "gui/app_state.h"
#include "gui/compact_style.h"
#include "gui/main_dlg.h"
#include "gui/modeless_input.h"
#include "gui/wx_operator.h"
#include "guide_scenes.h"
#include "holding_bridge.h"
#include "resources/strings.h"

namespace cv1::guide {
namespace {

// Takes the scene's steps in order, each as soon as its condition holds.
class StepRunner final : public wxEvtHandler {
public:
    explicit StepRunner(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { advance(); });
        timer_.Start(50);
    }

private:
    // A step may run a loop of its own (a modal box, a device operation the
    // windows wait for), in which this timer must go on firing: the step
    // runs after the timer's own call, and counts as taken before it runs.
    void advance() {
        if (next_ < steps_.size() && steps_[next_].when()) {
            const Step& step = steps_[next_++];
            CallAfter([&step] { step.then(); });
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    wxTimer timer_;
};

const Scene* FindScene(const wxString& name) {
    for (const Scene& scene : AllScenes())
        if (scene.name == name.utf8_string()) return &scene;
    return nullptr;
}

class GuideScenesApp final : public wxApp {
public:
    void OnInitCmdLine(wxCmdLineParser& parser) override {
        wxApp::OnInitCmdLine(parser);
        parser.AddSwitch("", "list", "print the scenes' names, one a line");
        parser.AddOption("", "scene", "the scene to run");
        parser.AddOption("", "ready-file", "where the title of the window to picture goes once the scene is there");
        parser.AddOption("", "hub-tool", "the stand-in for the hub and PD console tool");
    }

    bool OnCmdLineParsed(wxCmdLineParser& parser) override {
        if (!wxApp::OnCmdLineParsed(parser)) return false;
        list_ = parser.Found("list");
        wxString name;
        parser.Found("scene", &name);
        parser.Found("ready-file", &readyFile_);
        parser.Found("hub-tool", &hubTool_);
        scene_ = FindScene(name);
        if (!list_ && (scene_ == nullptr || readyFile_.empty())) {
            std::fprintf(stderr, "name a scene of --list and a --ready-file\n");
            return false;
        }
        return true;
    }

    bool OnInit() override {
        SetAppName(resources::ProgramName);
        SetVendorName(wxString::FromUTF8(resources::SettingsKeyName));
        gui::UseCompactControls();
        return wxApp::OnInit();
    }

    int OnRun() override {
        if (list_) {
            for (const Scene& scene : AllScenes()) std::printf("%s\n", scene.name.c_str());
            return 0;
        }
        if (!scene_->hubScript.empty()) wxSetEnv("CV1_STAND_IN_SCRIPT", wxString::FromUTF8(scene_->hubScript));

        // Real time, as in the program.
        auto clock = std::make_unique<SystemClock>();
        auto holding = std::make_unique<HoldingBridge>(makeBridge(parseBridgeChoice("sim:" + scene_->simWords), *clock));
        HoldingBridge& bridge = *holding;
        gui::AppState state(std::move(holding), std::move(clock));
        state.HubToolPath = hubTool_.utf8_string();

        gui::WxOperator screen(GetAppName());
        GuideOperator op(screen, resources::ProgramName);
        op.giveFiles(scene_->files);
        const auto pictured = [this](const std::string& title) {
            std::ofstream(readyFile_.fn_str()) << title << '\n';
        };
        if (!scene_->pictureMessage.empty()) op.pictureMessage(scene_->pictureMessage, pictured);

        gui::CZorvanCV1Dlg window(state, op);
        screen.setOwner(&window);
        SetTopWindow(&window);
        SceneWindows windows(window, state, bridge, op, screen, pictured);
        StepRunner runner(scene_->steps(windows));
        window.CallAfter([&window] { gui::LetOwnedWindowsTakeInput(window); });
        window.ShowModal();
        bridge.release();
        return 0;
    }

private:
    bool list_ = false;
    const Scene* scene_ = nullptr;
    wxString readyFile_;
    wxString hubTool_;
};

}  // namespace
}  // namespace cv1::guide

wxIMPLEMENT_APP(cv1::guide::GuideScenesApp);
