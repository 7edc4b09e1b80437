#include "gui/main_dlg.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "backends/bridge_doctor.h"
#include "edid/edid_preset_names.h"
#include "edid/edid_templates.h"
#include "gui/advice_words.h"
#include "gui/system_menu.h"
#include "resources/program_icon.xpm.h"
#include "resources/strings.h"
#include "resources/vocabulary.h"
#include "vocabulary/i2c_speed.h"

namespace cv1::gui {

wxBEGIN_EVENT_TABLE(CZorvanCV1Dlg, TemplateDialog)
    EVT_TIMER(wxID_ANY, CZorvanCV1Dlg::OnTimer)
    EVT_CHOICE(MainId::Speed, CZorvanCV1Dlg::OnSpeed)
    EVT_CHOICE(MainId::Model, CZorvanCV1Dlg::OnModel)
    EVT_CHOICE(MainId::EdidList, CZorvanCV1Dlg::OnEdidList)
    EVT_BUTTON(MainId::Load, CZorvanCV1Dlg::LoadFirmwareFile)
    EVT_BUTTON(MainId::Update, CZorvanCV1Dlg::UpdateFirmware)
    EVT_BUTTON(MainId::Usb30, CZorvanCV1Dlg::OnUsb30)
    EVT_BUTTON(MainId::Debug, CZorvanCV1Dlg::OnDebug)
    EVT_BUTTON(MainId::Reset, CZorvanCV1Dlg::OnReset)
    EVT_BUTTON(MainId::Advanced, CZorvanCV1Dlg::OnAdvanced)
    EVT_BUTTON(MainId::EdidImport, CZorvanCV1Dlg::OnEdidImport)
    EVT_BUTTON(MainId::EdidSet, CZorvanCV1Dlg::OnEdidSet)
    EVT_BUTTON(MainId::EdidStudy, CZorvanCV1Dlg::OnEdidStudy)
    EVT_BUTTON(MainId::EdidExport, CZorvanCV1Dlg::OnEdidExport)
    EVT_MENU(resources::AboutMenuCommand, CZorvanCV1Dlg::OnSysCommand)
    EVT_PAINT(CZorvanCV1Dlg::OnPaint)
wxEND_EVENT_TABLE()

CZorvanCV1Dlg::CZorvanCV1Dlg(AppState& state, Operator& op) : state_(state), op_(op) {
    icons_.AddIcon(wxIcon(ProgramIcon32));
    icons_.AddIcon(wxIcon(ProgramIcon16));
    if (!CreateFromTemplate(nullptr, resources::MainWindowTemplate()))
        throw WindowNotMade("its window could not be made: the program needs a desktop to show it on (on Linux an X "
                            "display, with DISPLAY set to it)");
    OnInitDialog();
}

CZorvanCV1Dlg::~CZorvanCV1Dlg() {
    connectionTimer_.Stop();
    updateStartTimer_.Stop();
    updatePollTimer_.Stop();
}

void CZorvanCV1Dlg::OnInitDialog() {
    if (*resources::AboutMenuText) InstallSystemMenuItem(*this, &CZorvanCV1Dlg::AppendSystemMenuItem);
    SetIcons(icons_);

    // Created hidden, in this order, owned by this window.
    progress_ = new DialogProgress(this);
    editor_ = new CAboutDlg(this, state_, op_);
    editor_->SetEdidWriteAction([this] { WriteEditorEdid(); });
    editor_->SetStoredEdidReader([this] { return ReadStoredEdid(); });
    usb30_ = new CUsb30Dllg(this, state_, op_, *progress_, [this](const Operation& work) {
        if (auto hold = BeginWork(ConverterWork::HubToolRun, "The hub tool")) runner_->run(std::move(*hold), work);
    });

    std::vector<std::string> presets(edid::EdidPresetNames.begin(), edid::EdidPresetNames.end());
    FillSortedList(MainId::EdidList, presets, static_cast<int>(presets.size()) - 1);
    FillSortedList(MainId::Speed, {resources::SpeedNames.begin(), resources::SpeedNames.end()},
                   static_cast<int>(DefaultSpeedPosition));
    FillSortedList(MainId::OutPort, {resources::OutputNames.begin(), resources::OutputNames.end()}, 0);
    auto* model = control<wxChoice>(MainId::Model);
    for (std::string_view name : resources::ModelNames) model->Append(Utf8(std::string(name)));
    model->SetSelection(1);
    control<wxCheckBox>(MainId::Down)->SetValue(true);

    state_.cells.ModelFlag.store(Model::Emulator);
    state_.BaseCaption = GetTitle().utf8_string();
    // With several bridges plugged in, the title says which converter this is.
    if (!state_.BridgeName.empty()) {
        state_.BaseCaption += " [" + state_.BridgeName + "]";
        SetTitle(Utf8(state_.BaseCaption));
    }
    connectionTimer_.Start(1000);

    // Notification routine, the bridge's device opened, its answer kept; a
    // bridge that answers now counts as arrived so that the first tick
    // connects.
    const bool opened = state_.session.start(state_.BaseCaption);
    // A device that opened is plugged in even when it does not answer: the
    // first tick shows it as arrived ("Connect"), not as absent.
    if (opened && state_.cells.ChipVersion.load() == 0) state_.cells.DeviceNotifyState.store(DeviceEvent::Arrived);
    runner_ = std::make_unique<OperationRunner>(state_, op_, *progress_);
    // Once the window shows: a box before it would have no window to sit over.
    if (!records_.problem().empty())
        CallAfter([this] { op_.showMessage(Message{records_.problem(), {}, MessageButtons::Ok, MessageIcon::Warning}); });

    std::fill(state_.EdidImage.begin(), state_.EdidImage.end(), 0);
    std::copy(edid::EdidTemplate.begin(), edid::EdidTemplate.end(), state_.EdidImage.begin());
    editor_->FillLists();
}

// Sorted lists are filled in the operator-visible order ourselves: the
// toolkits sort by locale, which skips the leading blanks the entries rely
// on. `selection` is a position in that sorted order.
void CZorvanCV1Dlg::FillSortedList(int id, std::vector<std::string> entries, int selection) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) { return edid::ListTextLess(a, b); });
    auto* list = control<wxChoice>(id);
    for (const std::string& entry : entries) list->Append(Utf8(entry));
    list->SetSelection(selection);
    FitListToEntries(id);
}

wxTimer& CZorvanCV1Dlg::timer(int id) {
    switch (id) {
        case TimerId::Connection: return connectionTimer_;
        case TimerId::UpdateStart: return updateStartTimer_;
        default: return updatePollTimer_;
    }
}

std::uint32_t CZorvanCV1Dlg::SpeedPosition() const {
    return static_cast<std::uint32_t>(std::max(control<wxChoice>(MainId::Speed)->GetSelection(), 0));
}

void CZorvanCV1Dlg::ApplyModelMode(int emulator) {
    const Model model = emulator == 0 ? Model::Split : Model::Emulator;
    state_.cells.ModelFlag.store(model);
    control<wxChoice>(MainId::Model)->SetSelection(static_cast<int>(model));
}

void CZorvanCV1Dlg::ShowProgress(const wxString& text, std::int32_t percent) { progress_->ShowProgress(text, percent); }

void CZorvanCV1Dlg::StartUpdateDisplay() { updateStartTimer_.Start(10); }

void CZorvanCV1Dlg::OnTimer(wxTimerEvent& event) {
    switch (event.GetId()) {
        case TimerId::Connection: OnConnectionTick(); break;
        case TimerId::UpdateStart: OnUpdateStartTick(); break;
        case TimerId::UpdatePoll: OnUpdatePollTick(); break;
        default: break;
    }
    event.Skip();
}

wxColour CZorvanCV1Dlg::IndicatorColour(IndicatorLook::Colour colour) {
    switch (colour) {
        case IndicatorLook::Colour::Blue: return {0, 0, 255};
        case IndicatorLook::Colour::Red: return {192, 0, 0};
        case IndicatorLook::Colour::Black: break;
    }
    return {0, 0, 0};
}

void CZorvanCV1Dlg::OnConnectionTick() {
    // While other work holds the converter the round waits; the state is
    // compared, not counted, so a later tick catches up with whatever
    // happened meanwhile.
    ApplySpeedWhenFree();
    const ConnectionChange change = state_.session.connectionRound(SpeedPosition());
    if (change.acted) lastVersionWord_ = VersionWord(change);
    // Work that ended since the last round is recorded with what this one found.
    KeepEndedRecords(change.acted ? std::optional(lastVersionWord_) : std::nullopt);
    if (!change.acted) return;
    if (change.indicator) {
        auto* indicator = control<wxButton>(MainId::Indicator);
        indicator->SetLabel(Utf8(change.indicator->caption));
        indicator->SetForegroundColour(IndicatorColour(change.indicator->colour));
#ifdef __WXGTK__
        // GTK themes draw a coloured label only on a face whose colour is
        // set too; keep the face as it was.
        indicator->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
#endif
    }
    if (change.updateEnabled) control<wxButton>(MainId::Update)->Enable(*change.updateEnabled);
    if (change.caption) SetTitle(Utf8(*change.caption));
    if (change.model) ApplyModelMode(*change.model == Model::Emulator ? 1 : 0);
    Refresh();
    // Shown once everything else shows what the round found.
    if (change.indicator) ShowWhyNoBridge(*change.indicator);
    // The indicator alone does not say what to do about it.
    if (change.found == ConverterFound::NoFirmware)
        op_.showMessage(Message{NoFirmwareText, {}, MessageButtons::Ok, MessageIcon::Warning});
    if (change.notice) op_.tell(*change.notice);
}

namespace {

std::string Sentence(std::string text) {
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

std::string CZorvanCV1Dlg::WhyNoBridge(const IndicatorLook& shown) const {
    if (!state_.BridgeProblem.empty()) return state_.BridgeProblem;
    const bool plugged = shown.caption == "Connect";
    if (shown.caption != "Connect..." && !plugged) return {};
    const std::string problem = state_.session.bridge().loadProblem();
    if (problem.empty() && !plugged) return {};
    // The doctor's words: a window program has no terminal to read them on.
    const DoctorCheck check = unansweredBridgeCheck(state_.Choice, problem, plugged);
    const std::string doctor = check.fixIsDoctor ? "" : "\ncv1 doctor checks the bridge step by step.";
    return Sentence(check.found) + "\n" + Sentence(check.fix) + doctor;
}

void CZorvanCV1Dlg::ShowWhyNoBridge(const IndicatorLook& shown) {
    const std::string reason = WhyNoBridge(shown);
    auto* indicator = control<wxButton>(MainId::Indicator);
    if (reason.empty()) {
        indicator->UnsetToolTip();
        toldNoBridge_.clear();
        return;
    }
    indicator->SetToolTip(Utf8(reason));
    if (reason == toldNoBridge_) return;
    toldNoBridge_ = reason;
    op_.showMessage(Message{reason, {}, MessageButtons::Ok, MessageIcon::Warning});
}

bool CZorvanCV1Dlg::MayEnd() {
    const ConverterArbiter& arbiter = state_.session.arbiter();
    std::string running;
    if (arbiter.holding(ConverterWork::FirmwareUpdate) || updateStartTimer_.IsRunning() || updatePollTimer_.IsRunning())
        running = "The firmware update is still running: closing now would leave the converter's flash half written.";
    else if (arbiter.holding(ConverterWork::Operation))
        running = "Work on the converter is still running.";
    else if (arbiter.holding(ConverterWork::HubToolRun))
        running = "The hub tool is still running.";
    if (running.empty()) return true;
    op_.showMessage(Message{running + "\nWait for its result, then close the program.", {}, MessageButtons::Ok,
                            MessageIcon::Warning});
    return false;
}

bool CZorvanCV1Dlg::EnterEnds(const wxWindow* focused) const {
    return dynamic_cast<const wxTextCtrl*>(focused) == nullptr;
}

std::string CZorvanCV1Dlg::withUpdateReason(const std::string& headline, bool ended) {
    // The worker's end value is the last thing it writes before it gives its
    // hold back, so once the value shows the end it is joined at once.
    if (!ended) return headline;
    const std::optional<DeviceResult> result = updateEnd();
    if (!result || result->text.empty() || result->text == headline) return headline;
    return headline + "\n" + result->text;
}

std::optional<DeviceResult> CZorvanCV1Dlg::updateEnd() {
    state_.updateWorker.wait();
    const std::optional<DeviceResult> last = state_.updateWorker.result();
    if (!last) return std::nullopt;
    return Worded(*last);
}

void CZorvanCV1Dlg::OnUpdateStartTick() {
    ShowProgress("Start upgrading...", 0);
    // An update that has already ended (a converter that did not answer fails
    // at once) keeps its result; only a value on the way is started over.
    std::int32_t value = state_.cells.ProgressValue.load();
    while (value <= ProgressMark::Full && !state_.cells.ProgressValue.compare_exchange_weak(value, 0)) {
    }
    updateStartTimer_.Stop();
    updatePollTimer_.Start(10);
}

void CZorvanCV1Dlg::OnUpdatePollTick() {
    StateCells& cells = state_.cells;
    const std::int32_t value = cells.ProgressValue.load();
    const bool removed = cells.DeviceNotifyState.load() == DeviceEvent::Removed;
    const bool updating = state_.session.arbiter().holding(ConverterWork::FirmwareUpdate);
    if (removed && updating && value <= ProgressMark::Full) {
        // The update stops as soon as its bus learns that the bridge went
        // away, and then says where it was: that end is a tick or two away.
        ShowProgress(Utf8(cells.ProgressCaption.get()), value);
    } else if (removed || value > ProgressMark::FailedAbove) {
        updatePollTimer_.Stop();
        control<wxButton>(MainId::Update)->Disable();
        ShowProgress("Start upgrading...", ProgressMark::Hide);
        op_.tell(withUpdateReason(firmware::FailedText, !updating || value > ProgressMark::Full));
        KeepUpdateRecord();
        AfterFailedUpdate();
    } else if (value <= ProgressMark::Full) {
        // A value below 0 is no result of the worker; it is shown as it
        // stands (empty bar) rather than taken for the end of the update.
        ShowProgress(Utf8(cells.ProgressCaption.get()), value);
    } else if (value == ProgressMark::Verified) {
        cells.ProgressValue.store(ProgressMark::ShownVerified);
        ShowProgress(Utf8(cells.ProgressCaption.get()), ProgressMark::Full);
    } else {
        ShowProgress(firmware::CompletedText, ProgressMark::Hide);
        updatePollTimer_.Stop();
        op_.tell(withUpdateReason(firmware::CompletedText, true));
        KeepUpdateRecord();
    }
}

void CZorvanCV1Dlg::OnSpeed(wxCommandEvent&) {
    speedPending_ = true;
    ApplySpeedWhenFree();
}

void CZorvanCV1Dlg::OnModel(wxCommandEvent&) {
    const int position = control<wxChoice>(MainId::Model)->GetSelection();
    if (position < 0 || position >= static_cast<int>(resources::ModelNames.size())) return;
    const std::string_view name = resources::ModelNames[static_cast<std::size_t>(position)];
    if (name == modelName(Model::Split)) ApplyModelMode(0);
    if (name == modelName(Model::Emulator)) ApplyModelMode(1);
}

void CZorvanCV1Dlg::OnEdidList(wxCommandEvent&) {
    // The size fields are for "Customize" only; leaving it keeps what was
    // typed for the next time.
    const bool custom = control<wxChoice>(MainId::EdidList)->GetStringSelection() == Utf8(std::string(edid::CustomizeChoice));
    for (int id : {MainId::CustomWidth, MainId::CustomHeight, MainId::CustomRate}) control<wxTextCtrl>(id)->Enable(custom);
}

void CZorvanCV1Dlg::OnUsb30(wxCommandEvent&) { usb30_->ShowFresh(); }

void CZorvanCV1Dlg::OnReset(wxCommandEvent&) {
    std::optional<ConverterHold> hold = BeginWork(ConverterWork::Operation, "The reset");
    if (!hold) return;
    records::OperationRecord record = BeginRecord("reset", "Reset");
    DeviceResult result;
    try {
        runner_->run(std::move(*hold), [&](OperationContext&) { result = state_.session.reset(); });
    } catch (const std::exception& error) {
        result = DeviceResult::failure(error.what());
    }
    if (!result.succeeded()) op_.showMessage(Message{result.text, {}, MessageButtons::Ok, MessageIcon::Error});
    KeepRecord(record, result);
}

records::OperationRecord CZorvanCV1Dlg::BeginRecord(const std::string& operation, const std::string& options) const {
    return records_.begin(operation, options, state_, lastVersionWord_);
}

void CZorvanCV1Dlg::KeepRecord(records::OperationRecord& record, const DeviceResult& result) {
    records_.end(std::move(record), result, lastVersionWord_);
}

void CZorvanCV1Dlg::KeepEndedRecords(const std::optional<std::string>& versionFound) {
    if (const std::optional<std::string> notice = records_.keepEnded(versionFound))
        op_.showMessage(Message{*notice, {}, MessageButtons::Ok, MessageIcon::Warning});
}

void CZorvanCV1Dlg::KeepUpdateRecord() {
    if (!updateRecord_) return;
    KeepRecord(*updateRecord_, updateEnd().value_or(DeviceResult::failure(firmware::FailedText)));
    updateRecord_.reset();
}

void CZorvanCV1Dlg::AppendSystemMenuItem(wxMenu& menu) {
    menu.Append(resources::AboutMenuCommand, Utf8(resources::AboutMenuText));
}

void CZorvanCV1Dlg::OnSysCommand(wxCommandEvent&) {
    // A separate editor of its own, nothing filled in, run until closed; its
    // commands work on the editor behind "Advanced".
    CAboutDlg about(this, state_, op_, editor_);
    about.ShowModal();
}

wxPoint CZorvanCV1Dlg::IconOrigin(wxSize client, wxSize icon) {
    return {(client.x - icon.x + 1) / 2, (client.y - icon.y + 1) / 2};
}

void CZorvanCV1Dlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!IsIconized()) return;
    const wxSize iconSize(wxSystemSettings::GetMetric(wxSYS_ICON_X, this), wxSystemSettings::GetMetric(wxSYS_ICON_Y, this));
    const wxIcon icon = icons_.GetIcon(iconSize, wxIconBundle::FALLBACK_NEAREST_LARGER);
    dc.Clear();
    dc.DrawIcon(icon, IconOrigin(GetClientSize(), iconSize));
}

}  // namespace cv1::gui
