#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "converter/connection_monitor.h"
#include "converter/converter_arbiter.h"
#include "gui/app_state.h"
#include "gui/dialog_progress.h"
#include "gui/edid_editor_dlg.h"
#include "gui/operation_runner.h"
#include "gui/template_dialog.h"
#include "gui/usb30_dlg.h"
#include "gui/window_records.h"
#include "operator/operator.h"
#include "resources/main_window_ids.h"

namespace cv1::gui {

// Ids of the main window's controls, by the names of its template.
namespace MainId {
using namespace resources::MainWindowId;
}  // namespace MainId

// The timers of the main window: the connection monitor and the two that
// show a firmware update.
namespace TimerId {
inline constexpr int Connection = 0;
inline constexpr int UpdateStart = 1;
inline constexpr int UpdatePoll = 2;
}  // namespace TimerId

// Raised when the main window cannot be made (no usable display): the
// program says so and ends instead of filling controls that are not there.
class WindowNotMade : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    // The editor's "EDID Write": its text's bytes into the converter.
    void WriteEditorEdid();
    // The EDID the converter keeps, read as "EDID Export" reads it but
    // loaded nowhere: for "EDID details" to compare with. Nothing when the
    // read failed or the converter is busy (the operator has been told).
    std::optional<std::vector<std::uint8_t>> ReadStoredEdid();

    DialogProgress& progressWindow() { return *progress_; }
    CAboutDlg& editor() { return *editor_; }
    CUsb30Dllg& usb30() { return *usb30_; }
    OperationRunner& runner() { return *runner_; }
    wxTimer& timer(int id);
    std::optional<DeviceEvent> LastNotifyState() const { return state_.session.lastNotifyState(); }

    // The extra item of the system menu, appended to `menu` (see
    // InstallSystemMenuItem for where that menu is).
    static void AppendSystemMenuItem(wxMenu& menu);
    // The indicator's text colour: black, blue for "Connected 2", red for a
    // bridge without a converter that runs firmware.
    static wxColour IndicatorColour(IndicatorLook::Colour colour);
    // Where the icon goes in a minimised window's client area.
    static wxPoint IconOrigin(wxSize client, wxSize icon);

protected:
    // Refused, saying why, while work on the converter or the hub runs or its
    // result is still to be shown: the program ends only after it.
    bool MayEnd() override;
    // Enter in an edit box is the end of typing there, not of the program.
    bool EnterEnds(const wxWindow* focused) const override;

private:
    void OnInitDialog();
    void FillSortedList(int id, std::vector<std::string> entries, int selection);
    std::uint32_t SpeedPosition() const;

    void OnConnectionTick();
    // Why no bridge answers, beside "Connect..." or "Connect": on the
    // indicator's tool tip, and once in a box; empty where the indicator
    // says all (no bridge plugged in, or one answering).
    std::string WhyNoBridge(const IndicatorLook& shown) const;
    void ShowWhyNoBridge(const IndicatorLook& shown);
    void OnUpdateStartTick();
    void OnUpdatePollTick();
    // The update's end as the window has always worded it, and under it the
    // reason the update gives when it says more than that; `ended` when the
    // worker has written its end.
    std::string withUpdateReason(const std::string& headline, bool ended);
    // The update worker's end in the window's words, once it has ended;
    // nothing when no update has ended.
    std::optional<DeviceResult> updateEnd();

    // Firmware update (main_dlg_firmware.cpp).
    void LoadFirmwareFile(wxCommandEvent& event);
    void UpdateFirmware(wxCommandEvent& event);
    // After a failed update the converter may run other firmware, or none:
    // it is asked again at once, as on its arrival.
    void AfterFailedUpdate();

    // The converter for `work`, from its arbiter; nothing, after showing the
    // operator why, when it has to wait. `what` names the work in that text.
    std::optional<ConverterHold> BeginWork(ConverterWork work, const std::string& what);
    // A speed chosen during an update is applied once the update has ended.
    void ApplySpeedWhenFree();

    void OnTimer(wxTimerEvent& event);
    void OnSpeed(wxCommandEvent& event);
    void OnModel(wxCommandEvent& event);
    void OnEdidList(wxCommandEvent& event);
    void OnUsb30(wxCommandEvent& event);
    // Runs the hub tool without arguments and shows nothing (main_dlg_debug.cpp).
    void OnDebug(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnEdidSet(wxCommandEvent& event);
    void OnEdidStudy(wxCommandEvent& event);
    void OnEdidExport(wxCommandEvent& event);
    // Runs an EDID command under its hold. What failed is shown unless the
    // command has shown it already.
    DeviceResult RunEdidOperation(ConverterHold hold, records::OperationRecord record,
                                  const std::function<DeviceResult(OperationContext&)>& operation);
    // The record of an operation that begins now, and keeping it once it ended.
    records::OperationRecord BeginRecord(const std::string& operation, const std::string& options) const;
    void KeepRecord(records::OperationRecord& record, const DeviceResult& result);
    // The running update's record, with the worker's result, once that has been shown.
    void KeepUpdateRecord();
    // Keeps the records of work that has ended, with the version a connection round found.
    void KeepEndedRecords(const std::optional<std::string>& versionFound);
    // A study's or an export's bytes into the editor's text and fields.
    void ShowReadEdid(std::span<const std::uint8_t> bytes);
    void OnSysCommand(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    // The EDID editor's buttons on this window (main_dlg_edid_editor.cpp).
    void OnAdvanced(wxCommandEvent& event);
    void OnEdidImport(wxCommandEvent& event);

    AppState& state_;
    Operator& op_;
    // The version word the converter reported last, for a record's "before".
    std::string lastVersionWord_;
    WindowRecords records_;
    // The running update's record, kept when its result has been shown.
    std::optional<records::OperationRecord> updateRecord_;
    wxIconBundle icons_;
    DialogProgress* progress_ = nullptr;
    CAboutDlg* editor_ = nullptr;
    CUsb30Dllg* usb30_ = nullptr;
    std::unique_ptr<OperationRunner> runner_;
    bool speedPending_ = false;
    // The reason last told in a box, so that a tick does not tell it twice.
    std::string toldNoBridge_;
    wxTimer connectionTimer_{this, TimerId::Connection};
    wxTimer updateStartTimer_{this, TimerId::UpdateStart};
    wxTimer updatePollTimer_{this, TimerId::UpdatePoll};

    wxDECLARE_EVENT_TABLE();
};

}  // namespace cv1::gui
