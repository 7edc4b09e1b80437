#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <memory>
#include <optional>

#include "bridge/connection_monitor.h"
#include "gui/about_dlg.h"
#include "gui/app_state.h"
#include "gui/dialog_progress.h"
#include "gui/operation_runner.h"
#include "gui/template_dialog.h"
#include "gui/usb30_dlg.h"
#include "operator/operator.h"

namespace cv1::gui {

// Ids of the main window's controls that its code reaches.
namespace MainId {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Update = 1003;
inline constexpr int EdidList = 1014;
inline constexpr int CustomWidth = 1015;
inline constexpr int CustomHeight = 1016;
inline constexpr int CustomRate = 1017;
inline constexpr int Speed = 1019;
inline constexpr int Usb30 = 1025;
inline constexpr int OutPort = 1027;
inline constexpr int Reset = 1029;
inline constexpr int Model = 1031;
inline constexpr int Indicator = 1039;
inline constexpr int Down = 1041;
}  // namespace MainId

// The timers of the main window: the connection monitor and the two that
// show a firmware update.
namespace TimerId {
inline constexpr int Connection = 0;
inline constexpr int UpdateStart = 1;
inline constexpr int UpdatePoll = 2;
}  // namespace TimerId

// The main window (resource 102). Built and initialised in the constructor in
// the order the program has always started in; the application then runs it
// modally, and the process ends when it closes.
class CZorvanCV1Dlg final : public TemplateDialog {
public:
    // `op` shows this window's messages; the application points it at this
    // window, tests answer it from a script.
    CZorvanCV1Dlg(AppState& state, Operator& op);
    ~CZorvanCV1Dlg() override;

    // Model switch: 0 "DP Split", anything else "DP Emulator"; the MODEL list
    // follows.
    void ApplyModelMode(int emulator);
    // The firmware-update display: timer 1 shows the start, then timer 2
    // follows `ProgressValue` until the update has ended.
    void StartUpdateDisplay();
    void ShowProgress(const wxString& text, std::int32_t percent);

    DialogProgress& progressWindow() { return *progress_; }
    CAboutDlg& editor() { return *editor_; }
    CUsb30Dllg& usb30() { return *usb30_; }
    OperationRunner& runner() { return *runner_; }
    wxTimer& timer(int id);
    std::int32_t LastNotifyState() const { return monitor_ ? monitor_->lastNotifyState() : 255; }

    // The extra item of the system menu, appended to `menu` (see
    // InstallSystemMenuItem for where that menu is).
    static void AppendSystemMenuItem(wxMenu& menu);
    // Where the icon goes in a minimised window's client area.
    static wxPoint IconOrigin(wxSize client, wxSize icon);

private:
    void OnInitDialog();
    void FillSortedList(int id, std::vector<std::string> entries, int selection);
    std::uint32_t SpeedPosition() const;
    void EndProgram(int returnCode);

    void OnConnectionTick();
    void OnUpdateStartTick();
    void OnUpdatePollTick();

    void OnTimer(wxTimerEvent& event);
    void OnSpeed(wxCommandEvent& event);
    void OnModel(wxCommandEvent& event);
    void OnEdidList(wxCommandEvent& event);
    void OnUsb30(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSysCommand(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    AppState& state_;
    Operator& op_;
    wxIconBundle icons_;
    DialogProgress* progress_ = nullptr;
    CAboutDlg* editor_ = nullptr;
    CUsb30Dllg* usb30_ = nullptr;
    std::unique_ptr<OperationRunner> runner_;
    std::unique_ptr<ConnectionMonitor> monitor_;
    wxTimer connectionTimer_{this, TimerId::Connection};
    wxTimer updateStartTimer_{this, TimerId::UpdateStart};
    wxTimer updatePollTimer_{this, TimerId::UpdatePoll};

    wxDECLARE_EVENT_TABLE();
};

}  // namespace cv1::gui
