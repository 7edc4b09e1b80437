// The main window's EDID buttons ("EDID Set", "EDID Study", "EDID Export") and
// the editor's "EDID Write": each turns the window's state into a transfer,
// runs it off the GUI thread, and brings what it read into the buffers and
// the editor.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>

#include "edid/edid_files.h"
#include "edid/edid_generation.h"
#include "edid/edid_text.h"
#include "gui/advice_words.h"
#include "gui/main_dlg.h"
#include "records/sent_content.h"
#include "transfer/edid_export.h"
#include "transfer/edid_model.h"
#include "transfer/edid_set.h"
#include "transfer/edid_study.h"
#include "transfer/edid_write.h"
#include "transfer/transfer_texts.h"

namespace cv1::gui {

// The wait cursor stays up from start to end; a failure the command has not
// shown itself, or a fault of the command, is shown rather than lost.
DeviceResult CZorvanCV1Dlg::RunEdidOperation(ConverterHold hold, records::OperationRecord record,
                                     const std::function<DeviceResult(OperationContext&)>& operation) {
    wxBusyCursor waitCursor;
    DeviceResult result;
    try {
        runner_->run(std::move(hold), [&](OperationContext& context) { result = operation(context); });
    } catch (const std::exception& error) {
        result = DeviceResult::failure(error.what());
    } catch (...) {
        result = DeviceResult::failure("The EDID transfer failed for an unknown reason.");
    }
    result = Worded(std::move(result));
    if (!result.succeeded() && !result.told)
        op_.showMessage(Message{result.text, {}, MessageButtons::Ok, MessageIcon::Error});
    KeepRecord(record, result);
    return result;
}

// A write goes the way of the model MODEL shows; where the converter's
// firmware version reports the other model, the operator is asked first, as
// before a firmware update.
namespace {
bool ModelConfirmedForEdid(const StateCells& cells, Operator& op) {
    const auto mismatch = transfer::EdidModelMismatch(cells);
    if (!mismatch) return true;
    const Message question{EdidModelQuestion(*mismatch), transfer::EdidOkCaption, MessageButtons::YesNo,
                           MessageIcon::Warning};
    return op.showMessage(question) == Answer::Yes;
}
}  // namespace

void CZorvanCV1Dlg::OnEdidSet(wxCommandEvent&) {
    std::optional<ConverterHold> hold = BeginWork(ConverterWork::Operation, "EDID Set");
    if (!hold) return;
    edid::EdidChoice choice;
    choice.listText = control<wxChoice>(MainId::EdidList)->GetStringSelection().utf8_string();
    choice.widthText = control<wxTextCtrl>(MainId::CustomWidth)->GetValue().utf8_string();
    choice.heightText = control<wxTextCtrl>(MainId::CustomHeight)->GetValue().utf8_string();
    choice.rateText = control<wxTextCtrl>(MainId::CustomRate)->GetValue().utf8_string();
    choice.model = state_.cells.ModelFlag.load();
    choice.down = control<wxCheckBox>(MainId::Down)->GetValue();

    edid::BuiltEdid built;
    try {
        built = edid::BuildEdidImage(choice);
    } catch (const InputError& error) {
        op_.showMessage(Message{error.what(), {}, MessageButtons::Ok, MessageIcon::Error});
        return;
    }
    std::copy(built.bytes.begin(), built.bytes.end(), state_.EdidImage.begin());
    if (!ModelConfirmedForEdid(state_.cells, op_)) return;
    records::OperationRecord record = BeginRecord("edid set", choice.listText);
    records::noteEdid(record, built.bytes);
    RunEdidOperation(std::move(*hold), std::move(record), [image = built.bytes](OperationContext& context) {
        return transfer::SetEdid(context, image);
    });
}

void CZorvanCV1Dlg::WriteEditorEdid() {
    std::optional<ConverterHold> hold = BeginWork(ConverterWork::Operation, "EDID Write");
    if (!hold) return;
    const std::vector<std::uint8_t> bytes = edid::ParseEdidText(editor_->Text());
    // Refused while the editor is still up, so the operator can correct the text.
    if (const auto refusal = transfer::EdidWriteRefusal(bytes, state_.cells.ModelFlag.load())) {
        op_.showMessage(Message{*refusal, {}, MessageButtons::Ok, MessageIcon::Error});
        return;
    }
    if (!ModelConfirmedForEdid(state_.cells, op_)) return;
    editor_->Hide();
    records::OperationRecord record = BeginRecord("edid write", "EDID Write");
    records::noteEdid(record, bytes);
    RunEdidOperation(std::move(*hold), std::move(record),
                     [bytes](OperationContext& context) { return transfer::WriteEditorEdid(context, bytes); });
}

void CZorvanCV1Dlg::OnEdidStudy(wxCommandEvent&) {
    std::optional<ConverterHold> hold = BeginWork(ConverterWork::Operation, "EDID Study");
    if (!hold) return;
    const auto output = static_cast<std::uint8_t>(std::max(control<wxChoice>(MainId::OutPort)->GetSelection(), 0));
    // An EDID that failed its check has been reported and is loaded all the same.
    const std::vector<std::uint8_t> studied =
        RunEdidOperation(std::move(*hold), BeginRecord("edid study", "Out" + std::to_string(output + 1)),
                         [output](OperationContext& context) { return transfer::StudyEdid(context, output); })
            .data;
    if (studied.empty()) return;

    std::copy(studied.begin(), studied.end(), state_.EdidImage.begin());
    std::copy(studied.begin(), studied.end(), state_.EdidSnapshot.begin());
    editor_->SetDiv(false);
    ShowReadEdid(studied);
}

// The fields are decoded from the bytes read and nothing else: the buffers
// keep an earlier EDID's bytes beyond them, which would change the timing shown.
void CZorvanCV1Dlg::ShowReadEdid(std::span<const std::uint8_t> bytes) {
    const edid::EdidBuffer read = edid::EdidWorkImage(bytes);
    // Twice, in the order the editor has always been filled after a read.
    for (int pass = 0; pass < 2; ++pass) {
        editor_->ShowEdidText(bytes);
        editor_->ShowEdidInEditor(read);
    }
}

std::optional<std::vector<std::uint8_t>> CZorvanCV1Dlg::ReadStoredEdid() {
    std::optional<ConverterHold> hold = BeginWork(ConverterWork::Operation, "EDID Export");
    if (!hold) return std::nullopt;
    DeviceResult exported = RunEdidOperation(std::move(*hold), BeginRecord("edid export", "editor"), transfer::ExportEdid);
    if (!exported.succeeded()) return std::nullopt;
    return std::move(exported.data);
}

void CZorvanCV1Dlg::OnEdidExport(wxCommandEvent&) {
    std::optional<ConverterHold> hold = BeginWork(ConverterWork::Operation, "EDID Export");
    if (!hold) return;
    const DeviceResult exported =
        RunEdidOperation(std::move(*hold), BeginRecord("edid export", "EDID Export"), transfer::ExportEdid);
    if (!exported.succeeded()) return;
    const std::vector<std::uint8_t>& stored = exported.data;

    std::copy(stored.begin(), stored.end(), state_.EdidSnapshot.begin());
    ShowReadEdid(stored);
    editor_->SetDiv(false);
}

}  // namespace cv1::gui
