#include "gui/about_dlg.h"

#include <wx/choice.h>

#include "edid/edid_fields.h"

namespace cv1::gui {

wxBEGIN_EVENT_TABLE(CAboutDlg, wxDialog)
    EVT_BUTTON(1, CAboutDlg::OnOk)
    EVT_CLOSE(CAboutDlg::OnClose)
    EVT_CHAR_HOOK(CAboutDlg::OnCharHook)
wxEND_EVENT_TABLE()

CAboutDlg::CAboutDlg(wxWindow* parent) { CreateFromTemplate(parent, resources::EdidEditorTemplate()); }

void CAboutDlg::FillLists() {
    // The lists' positions are the field codes the EDID coding uses, so they
    // are filled from the same tables.
    auto fill = [this](int id, const auto& entries, int selection) {
        auto* list = control<wxChoice>(id);
        list->Clear();
        for (std::string_view entry : entries) list->Append(Utf8(std::string(entry)));
        list->SetSelection(selection);
    };
    fill(VersionListId, edid::EdidVersionItems, 0);
    fill(ColourBitsListId, edid::ColorDepthItems, 0);
    fill(InterfaceListId, edid::InterfaceItems, 0);
    // The colour format list starts with no entry shown.
    fill(ColourFormatListId, edid::ColorFormatItems, wxNOT_FOUND);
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
