#include "gui/about_dlg.h"

#include <wx/choice.h>

namespace cv1::gui {

wxBEGIN_EVENT_TABLE(CAboutDlg, wxDialog)
    EVT_BUTTON(1, CAboutDlg::OnOk)
    EVT_CLOSE(CAboutDlg::OnClose)
    EVT_CHAR_HOOK(CAboutDlg::OnCharHook)
wxEND_EVENT_TABLE()

CAboutDlg::CAboutDlg(wxWindow* parent) { CreateFromTemplate(parent, resources::EdidEditorTemplate()); }

void CAboutDlg::FillLists() {
    auto fill = [this](int id, std::initializer_list<const char*> entries, int selection) {
        auto* list = control<wxChoice>(id);
        list->Clear();
        for (const char* entry : entries) list->Append(Utf8(entry));
        list->SetSelection(selection);
    };
    fill(VersionListId, {"1.3", "1.4"}, 0);
    fill(ColourBitsListId, {"Undefined", "6Bit", "8Bit", "10Bit", "12Bit", "14Bit", "16Bit", "Space"}, 0);
    fill(InterfaceListId, {"Undefined", "DVI", "HDMI-a", "HDMI-B", "MDDI", "DisplayPort", "Space"}, 0);
    // The colour format list starts with no entry shown.
    fill(ColourFormatListId,
         {"RGB 4:4:4", "RGB 4:4:4 & YCrCb 4:4:4", "RGB 4:4:4 & YCrCb 4:2:2", "RGB 4:4:4 & YCrCb 4:4:4 & 4:2:2"},
         wxNOT_FOUND);
}

// "Cancel" (id 1), the close box and Esc all end the editor without writing
// anything back.
void CAboutDlg::OnOk(wxCommandEvent&) { EndDialogOrHide(1); }
void CAboutDlg::OnClose(wxCloseEvent&) { EndDialogOrHide(2); }

void CAboutDlg::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        EndDialogOrHide(2);
        return;
    }
    event.Skip();
}

}  // namespace cv1::gui
