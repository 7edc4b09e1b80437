#pragma once

#include <wx/toplevel.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/main_dlg.h"
#include "gui/wx_operator.h"
#include "guide_operator.h"
#include "holding_bridge.h"

namespace cv1::guide {

// What a scene does with the windows: the operator's clicks, choices and
// typing, sent to the same handlers as on screen, and what it looks at.
class SceneWindows {
public:
    SceneWindows(gui::CZorvanCV1Dlg& main, gui::AppState& state, HoldingBridge& bridge, GuideOperator& op,
                 gui::WxOperator& screen, GuideOperator::Pictured pictured)
        : main(main), state(state), op(op), screen(screen), bridge_(bridge), pictured_(std::move(pictured)) {}

    void click(int id) { clickOn(main, id); }
    void clickOn(wxWindow& window, int id);
    // Chooses the entry with this text in a drop-down list of the main window.
    void select(int id, const std::string& entry);
    void type(int id, const std::string& text);
    bool labelIs(int id, const std::string& text) const;
    bool connected() const { return labelIs(gui::MainId::Indicator, "Connected 2"); }
    // The progress window is up with a line starting with `text` and its bar
    // at `percent` or beyond.
    bool progressShows(const std::string& text, int percent) const;
    // Stops the device operation once `condition` holds (asked on its
    // worker), so that what the windows show stays as it is.
    void holdWhen(std::function<bool()> condition) { bridge_.holdWhen(std::move(condition)); }
    bool held() const { return bridge_.holding(); }
    // This window is what the scene shows: brought to the front and named.
    void picture(wxTopLevelWindow& window);

    gui::CZorvanCV1Dlg& main;
    gui::AppState& state;
    GuideOperator& op;
    // The real boxes' owner: a window's buttons make their own window the
    // owner of what they show, which the scene's operator cannot pass on.
    gui::WxOperator& screen;

private:
    HoldingBridge& bridge_;
    GuideOperator::Pictured pictured_;
};

// One step of a scene: once `when` holds, `then` runs.
struct Step {
    std::function<bool()> when;
    std::function<void()> then;
};

// One picture of the guide: the converter it runs on, the files its choosers
// take, and the steps that end with the picture (a window of the program, or
// the message box `pictureMessage`).
struct Scene {
    std::string name;
    std::string simWords;
    std::vector<std::string> files;
    std::string pictureMessage;
    // What the stand-in hub tool prints (its CV1_STAND_IN_SCRIPT); empty for none.
    std::string hubScript;
    std::function<std::vector<Step>(SceneWindows&)> steps;
};

const std::vector<Scene>& AllScenes();

}  // namespace cv1::guide
