#include "gui/usb30_dlg.h"

#include <wx/button.h>
#include <wx/stattext.h>

namespace cv1::gui {

wxBEGIN_EVENT_TABLE(CUsb30Dllg, wxDialog)
    EVT_BUTTON(1, CUsb30Dllg::OnOk)
    EVT_BUTTON(2, CUsb30Dllg::OnCancel)
    EVT_CLOSE(CUsb30Dllg::OnClose)
    EVT_CHAR_HOOK(CUsb30Dllg::OnCharHook)
wxEND_EVENT_TABLE()

CUsb30Dllg::CUsb30Dllg(wxWindow* parent) { CreateFromTemplate(parent, resources::Usb30DialogTemplate()); }

void CUsb30Dllg::ShowFresh() {
    control<wxStaticText>(VersionTextId)->SetLabel("VER...");
    control<wxButton>(UpdateId)->Disable();
    Show();
}

void CUsb30Dllg::OnOk(wxCommandEvent&) { EndDialogOrHide(1); }
void CUsb30Dllg::OnCancel(wxCommandEvent&) { EndDialogOrHide(2); }
void CUsb30Dllg::OnClose(wxCloseEvent&) { EndDialogOrHide(2); }

void CUsb30Dllg::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        EndDialogOrHide(2);
        return;
    }
    event.Skip();
}

}  // namespace cv1::gui
