#pragma once

#include <functional>
#include <optional>
#include <string>

#include "gui/app_state.h"
#include "gui/dialog_progress.h"
#include "gui/template_dialog.h"
#include "hubtool/hub_settings.h"
#include "hubtool/hub_tool_run.h"
#include "operator/operation.h"
#include "operator/operator.h"

namespace cv1::gui {

// The USB 3.0 hub and PD updater window (resource 136). One per program,
// created hidden by the main window and shown by its "USB 3.0" button; Cancel
// and the close box hide it again. Its buttons run the console tool.
class CUsb30Dllg final : public TemplateDialog {
public:
    // How the window gets a tool run done: the main window's operation
    // runner, so that the windows repaint while the tool works.
    using RunOperation = std::function<void(const Operation&)>;

    // `state` names the tool (--hub-tool); `op` shows this window's messages;
    // `progress` is the progress window each run leaves hidden.
    CUsb30Dllg(wxWindow* parent, AppState& state, Operator& op, DialogProgress& progress, RunOperation run);

    // What the main window's "USB 3.0" button does: version line back to
    // "VER...", "Update" off until a scan finds the hub, then show.
    void ShowFresh();

    // The hub tool's update as the main window's "Debug" starts it: the
    // same checks, run and verdict as Update, after a question that names the
    // tool and the files it will write.
    void UpdateAfterAsking();

    // Asks for a firmware file and proves it can be read. The chosen path,
    // empty when the operator cancelled, or nothing when the file cannot be
    // read (the operator has been told).
    std::optional<std::string> PickHubPdFile();

private:
    // What an update will run and write.
    struct UpdatePlan {
        hubtool::HubToolLocation tool;
        hubtool::RecordedHubFiles files;
    };

    // Nothing when the converter is busy with other work (the operator has
    // been told).
    std::optional<hubtool::HubToolRun> RunTool(hubtool::HubToolMode mode, const hubtool::HubToolLocation& tool);
    void Scan();
    // The files Setting.ini names, or nothing when the update cannot start
    // (the operator has been told why).
    std::optional<UpdatePlan> PlanUpdate();
    // False when the tool was not run.
    bool RunUpdate(const UpdatePlan& plan);
    void ShowRecordedFiles(const hubtool::RecordedHubFiles& files);
    void ShowRecordedFiles();
    void LoadFile(hubtool::HubFile file);
    void Warn(const std::string& text);

    void OnScan(wxCommandEvent& event);
    void OnLoadHub(wxCommandEvent& event);
    void OnLoadPd(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);

    AppState& state_;
    Operator& op_;
    DialogProgress& progress_;
    RunOperation run_;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace cv1::gui
