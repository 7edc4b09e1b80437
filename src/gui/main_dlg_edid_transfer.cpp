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
#include "gui/main_dlg.h"
#include "transfer/edid_export.h"
#include "transfer/edid_set.h"
#include "transfer/edid_study.h"
#include "transfer/edid_write.h"

namespace cv1::gui {

// Every EDID command asks here first whether the converter is free for it:
// a firmware update owns it until it ends.
bool CZorvanCV1Dlg::EdidOperationAllowed(const std::string& what) {
    if (RefusedWhileUpdating(what)) return false;
    if (!runner_->running()) return true;
    op_.showMessage(Message{"Another operation is still using the converter. Wait for it to end, then try again.",
                            {}, MessageButtons::Ok, MessageIcon::Warning});
    return false;
}

// The wait cursor stays up from start to end; a failure of the operation
// itself (not one it reported) is shown rather than lost.
bool CZorvanCV1Dlg::RunEdidOperation(const Operation& operation) {
    wxBusyCursor waitCursor;
    try {
        runner_->run(operation);
        return true;
    } catch (const std::exception& error) {
        op_.showMessage(Message{error.what(), {}, MessageButtons::Ok, MessageIcon::Error});
    } catch (...) {
        op_.showMessage(Message{"The EDID transfer failed for an unknown reason.", {}, MessageButtons::Ok,
                                MessageIcon::Error});
    }
    return false;
}

void CZorvanCV1Dlg::OnEdidSet(wxCommandEvent&) {
    if (!EdidOperationAllowed("EDID Set")) return;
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
    } catch (const std::invalid_argument& error) {
        op_.showMessage(Message{error.what(), {}, MessageButtons::Ok, MessageIcon::Error});
        return;
    }
    std::copy(built.bytes.begin(), built.bytes.end(), state_.EdidImage.begin());
    RunEdidOperation([image = built.bytes](OperationContext& context) { transfer::SetEdid(context, image); });
}

void CZorvanCV1Dlg::WriteEditorEdid() {
    if (!EdidOperationAllowed("EDID Write")) return;
    const std::vector<std::uint8_t> bytes = edid::ParseEdidText(editor_->Text());
    // Refused while the editor is still up, so the operator can correct the text.
    if (const auto refusal = transfer::EdidWriteRefusal(bytes, state_.cells.ModelFlag.load())) {
        op_.showMessage(Message{*refusal, {}, MessageButtons::Ok, MessageIcon::Error});
        return;
    }
    editor_->Hide();
    RunEdidOperation([bytes](OperationContext& context) { transfer::WriteEditorEdid(context, bytes); });
}

void CZorvanCV1Dlg::OnEdidStudy(wxCommandEvent&) {
    if (!EdidOperationAllowed("EDID Study")) return;
    const auto output = static_cast<std::uint8_t>(std::max(control<wxChoice>(MainId::OutPort)->GetSelection(), 0));
    transfer::StudiedEdid studied;
    if (!RunEdidOperation([&studied, output](OperationContext& context) {
            studied = transfer::StudyEdid(context, output);
        }))
        return;
    if (studied.bytes.empty()) return;

    std::copy(studied.bytes.begin(), studied.bytes.end(), state_.EdidImage.begin());
    std::copy(studied.bytes.begin(), studied.bytes.end(), state_.EdidSnapshot.begin());
    editor_->SetDiv(false);
    ShowReadEdid(studied.bytes);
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

void CZorvanCV1Dlg::OnEdidExport(wxCommandEvent&) {
    if (!EdidOperationAllowed("EDID Export")) return;
    std::vector<std::uint8_t> stored;
    if (!RunEdidOperation([&stored](OperationContext& context) { stored = transfer::ExportEdid(context); })) return;

    std::copy(stored.begin(), stored.end(), state_.EdidSnapshot.begin());
    ShowReadEdid(stored);
    editor_->SetDiv(false);
}

}  // namespace cv1::gui
