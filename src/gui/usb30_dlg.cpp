#include "gui/usb30_dlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "edid/edid_files.h"
#include "gui/message_owner.h"
#include "hubtool/hub_tool_verdict.h"
#include "platform/console_text.h"
#include "platform/utf8_path.h"
#include "resources/strings.h"

#include "resources/progress_window_ids.h"
#include "resources/usb30_dialog_ids.h"

namespace cv1::gui {

using namespace resources;

namespace {

// Runs `change` on the GUI thread: at once when already there, otherwise
// queued behind everything the run showed before.
template <class Change>
void QueueOnGuiThread(Change change) {
    if (wxThread::IsMain()) {
        change();
    } else {
        wxTheApp->CallAfter(change);
    }
}

// Shows a tool run in the window's status line and bar and, at its end, in
// the progress window. The runner waits for every queued change before it
// returns, so the windows outlive the changes.
class WindowObserver final : public hubtool::HubToolObserver {
public:
    WindowObserver(CUsb30Dllg& window, DialogProgress& progress) : window_(&window), progress_(&progress) {}

    void showStatus(const hubtool::HubToolStatus& status) override {
        QueueOnGuiThread([window = window_, status] {
            auto* text = window->control<wxStaticText>(Usb30DialogId::Status);
            auto* bar = window->control<wxGauge>(Usb30DialogId::Bar);
            text->SetLabel(Utf8(status.text));
            bar->SetValue(std::clamp(status.barPosition, 0, bar->GetRange()));
            text->Show(status.shown);
            bar->Show(status.shown);
        });
    }

    void endRun(const std::string& progressText) override {
        QueueOnGuiThread([progress = progress_, progressText] {
            auto* bar = progress->control<wxGauge>(ProgressWindowId::Bar);
            progress->control<wxStaticText>(ProgressWindowId::Text)->SetLabel(Utf8(progressText));
            // 102 is past the bar's end: a full bar, then the window goes.
            bar->SetValue(std::min(102, bar->GetRange()));
            progress->Hide();
        });
    }

private:
    CUsb30Dllg* window_;
    DialogProgress* progress_;
};

// The question "Debug" asks: the tool's update writes whatever Setting.ini
// names, so both are named before it runs.
std::string UpdateQuestion(const hubtool::HubToolLocation& tool, const hubtool::RecordedHubFiles& files) {
    const auto named = [](const std::string& path) { return path.empty() ? std::string("(none)") : path; };
    return "Debug runs the hub tool without arguments, which is its update of the USB 3.0 hub and PD firmware.\r\n\r\n"
           "Tool: " + platform::utf8FromPath(tool.program) + "\r\nHub firmware (Hub1Bin): " + named(files.hub) +
           "\r\nPD firmware (PD1Bin): " + named(files.pd) + "\r\nFrom: " + platform::utf8FromPath(files.settings) +
           "\r\n\r\nUpdate the hub and PD firmware now?";
}

// A reason as a box shows it, starting with a capital; the command line puts
// the same words after its name.
std::string AsSentence(std::string reason) {
    if (!reason.empty() && reason.front() >= 'a' && reason.front() <= 'z')
        reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
    return reason;
}

constexpr const char* ChooseFilesInWindow = "choose them with Load Hub and Load PD in the USB 3.0 window";

}  // namespace

wxBEGIN_EVENT_TABLE(CUsb30Dllg, TemplateDialog)
    EVT_BUTTON(Usb30DialogId::Scan, CUsb30Dllg::OnScan)
    EVT_BUTTON(Usb30DialogId::LoadHub, CUsb30Dllg::OnLoadHub)
    EVT_BUTTON(Usb30DialogId::LoadPd, CUsb30Dllg::OnLoadPd)
    EVT_BUTTON(Usb30DialogId::Update, CUsb30Dllg::OnUpdate)
wxEND_EVENT_TABLE()

CUsb30Dllg::CUsb30Dllg(wxWindow* parent, AppState& state, Operator& op, DialogProgress& progress, RunOperation run)
    : state_(state), op_(op), progress_(progress), run_(std::move(run)) {
    CreateFromTemplate(parent, resources::Usb30DialogTemplate());
    ShowRecordedFiles();
}

void CUsb30Dllg::ShowFresh() {
    control<wxStaticText>(Usb30DialogId::Version)->SetLabel("VER...");
    control<wxButton>(Usb30DialogId::Update)->Disable();
    ShowRecordedFiles();
    Show();
}

void CUsb30Dllg::Warn(const std::string& text) {
    op_.showMessage(Message{AsSentence(text), {}, MessageButtons::Ok, MessageIcon::Warning});
}

std::optional<hubtool::HubToolRun> CUsb30Dllg::RunTool(hubtool::HubToolMode mode, const hubtool::HubToolLocation& tool) {
    if (!tool.problem.empty()) return hubtool::HubToolRun{{}, tool.problem, 0};
    WindowObserver observer(*this, progress_);
    hubtool::HubToolRun result;
    bool ran = false;
    // The run disables every window, and on Windows a disabled window loses
    // the focus; it goes back to where the operator left it, so that the boxes
    // that follow open over this window and not behind it.
    wxWindow* focused = FindFocus();
    try {
        run_([&](OperationContext&) {
            ran = true;
            result = hubtool::RunHubTool(mode, tool, observer);
        });
    } catch (const std::exception& error) {
        result = {{}, error.what(), 0};
    }
    if (focused != nullptr && wxGetTopLevelParent(focused) == this && IsShown()) focused->SetFocus();
    if (!ran && result.problem.empty()) return std::nullopt;
    return result;
}

void CUsb30Dllg::Scan() {
    const std::optional<hubtool::HubToolRun> result =
        RunTool(hubtool::HubToolMode::VersionQuery, hubtool::LocateHubTool(state_.HubToolPath));
    auto* update = control<wxButton>(Usb30DialogId::Update);
    update->Disable();
    const hubtool::VersionLine line = hubtool::ScanVersionLine(result ? result->output : std::string());
    update->Enable(line.hubFound);
    control<wxStaticText>(Usb30DialogId::Version)->SetLabel(Utf8(line.text));
    // "VER..." alone does not say whether the tool, the hub or the cable is
    // missing.
    if (result && !line.hubFound) Warn(hubtool::ScanFailureReason(*result));
}

void CUsb30Dllg::ShowRecordedFiles(const hubtool::RecordedHubFiles& files) {
    for (const auto& [id, path] : {std::pair{Usb30DialogId::HubFile, &files.hub}, std::pair{Usb30DialogId::PdFile, &files.pd}}) {
        auto* edit = control<wxTextCtrl>(id);
        edit->ChangeValue(Utf8(*path));
        edit->SetInsertionPointEnd();
    }
}

void CUsb30Dllg::ShowRecordedFiles() {
    // The boxes show what an update would write; a settings file that cannot
    // be read names nothing, and Update says why.
    hubtool::RecordedHubFiles files;
    try {
        files = hubtool::ReadRecordedHubFiles();
    } catch (const hubtool::SettingsError&) {
    }
    ShowRecordedFiles(files);
}

std::optional<std::string> CUsb30Dllg::PickHubPdFile() {
    const std::optional<std::string> chosen =
        op_.chooseFileToOpen(FileRequest{{}, "bin Files (*.bin)|*.bin|All Files (*.*)|*.*||", {}, {}});
    if (!chosen || chosen->empty()) return std::string();
    // The content is the hub tool's business; here the file only has to be
    // readable. The box says why as the EDID files' boxes do: the cause's
    // number, then the file and the system's reason.
    const std::filesystem::path file = platform::pathFromUtf8(*chosen);
    if (const int cause = platform::openForReadingCause(file); cause != 0) {
        op_.tell(edid::FileOpenFailure(file, cause).boxText());
        return std::nullopt;
    }
    return chosen;
}

void CUsb30Dllg::LoadFile(hubtool::HubFile file) {
    const std::optional<std::string> path = PickHubPdFile();
    if (path && !path->empty()) {
        try {
            hubtool::RememberHubFile(file, *path);
        } catch (const hubtool::SettingsError& error) {
            op_.showMessage(Message{error.what(), {}, MessageButtons::Ok, MessageIcon::Error});
        }
    }
    // Whatever happened, the boxes show what the settings now hold: a
    // cancelled choice leaves the recorded file, which Update would write.
    ShowRecordedFiles();
}

std::optional<CUsb30Dllg::UpdatePlan> CUsb30Dllg::PlanUpdate() {
    UpdatePlan plan;
    try {
        plan.files = hubtool::ReadRecordedHubFiles();
    } catch (const hubtool::SettingsError& error) {
        Warn(error.what());
        return std::nullopt;
    }
    // The settings may have changed since the window showed them.
    ShowRecordedFiles(plan.files);
    if (const auto refusal = hubtool::UnusableHubFiles(plan.files, ChooseFilesInWindow)) {
        Warn(*refusal);
        return std::nullopt;
    }
    plan.tool = hubtool::LocateHubTool(state_.HubToolPath);
    if (!plan.tool.problem.empty()) {
        Warn(plan.tool.problem);
        return std::nullopt;
    }
    return plan;
}

bool CUsb30Dllg::RunUpdate(const UpdatePlan& plan) {
    std::optional<hubtool::HubToolRun> result;
    {
        wxBusyCursor busy;
        control<wxStaticText>(Usb30DialogId::Status)->Show();
        control<wxGauge>(Usb30DialogId::Bar)->Show();
        result = RunTool(hubtool::HubToolMode::Update, plan.tool);
    }
    if (!result) return false;
    if (hubtool::UpdatePassed(result->output)) {
        op_.tell(hubtool::UpdateCompletedText);
    } else {
        op_.tell(std::string(hubtool::UpdateFailedText) + "\r\n" + AsSentence(hubtool::UpdateFailureReason(*result)));
    }
    return true;
}

void CUsb30Dllg::UpdateAfterAsking() {
    // Open, this window stays above the main one and would hide the main
    // window's boxes; the operator is taken to it, and the boxes belong to it.
    std::optional<MessageOwnerScope> owner;
    if (IsShown()) {
        Raise();
        control<wxButton>(Usb30DialogId::Scan)->SetFocus();
        owner.emplace(op_, this);
    }
    const std::optional<UpdatePlan> plan = PlanUpdate();
    if (!plan || !op_.askYesNo(UpdateQuestion(plan->tool, plan->files))) return;
    RunUpdate(*plan);
}

void CUsb30Dllg::OnScan(wxCommandEvent&) { Scan(); }
void CUsb30Dllg::OnLoadHub(wxCommandEvent&) { LoadFile(hubtool::HubFile::Hub); }
void CUsb30Dllg::OnLoadPd(wxCommandEvent&) { LoadFile(hubtool::HubFile::Pd); }

void CUsb30Dllg::OnUpdate(wxCommandEvent&) {
    const std::optional<UpdatePlan> plan = PlanUpdate();
    if (plan && RunUpdate(*plan)) Scan();
}

}  // namespace cv1::gui
