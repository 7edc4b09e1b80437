// The main window's buttons that bring an EDID into the editor: "Advanced"
// and "EDID Import".

#include "edid/edid_editor.h"
#include "edid/edid_files.h"
#include "gui/main_dlg.h"
#include "platform/utf8_path.h"

namespace cv1::gui {

void CZorvanCV1Dlg::OnAdvanced(wxCommandEvent&) {
    edid::EdidEditorView view = editor_->View();
    edid::EdidWorkState work = state_.edidWork();
    if (!edid::OpenWorkingEdid(view, work, state_.cells.ModelFlag.load())) return;
    editor_->Present(view, true);
}

void CZorvanCV1Dlg::OnEdidImport(wxCommandEvent&) {
    const std::optional<std::string> chosen =
        op_.chooseFileToOpen(FileRequest{{}, std::string(edid::EdidFileFilter), {}, {}});
    if (!chosen) return;
    const auto refuse = [this](const edid::EdidFileError& error) {
        op_.showMessage(Message{error.boxText(), error.caption(), MessageButtons::Ok, MessageIcon::None});
    };
    // The "Path:" box names the firmware file Update programs, so an EDID
    // file's path is not put there: the box would name one file while Update
    // programs another.
    std::vector<std::uint8_t> file;
    try {
        file = edid::ReadEdidFile(platform::pathFromUtf8(*chosen));
    } catch (const edid::EdidFileError& error) {
        refuse(error);
        return;
    }

    edid::EdidEditorView view = editor_->View();
    edid::EdidWorkState work = state_.edidWork();
    try {
        edid::ImportIntoEditor(view, work, file, *chosen);
    } catch (const edid::EdidFileError& error) {
        refuse(error);
        return;
    }
    editor_->Present(view, true);
}

}  // namespace cv1::gui
