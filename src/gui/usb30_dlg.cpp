#include "gui/usb30_dlg.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "resources/usb30_dialog_ids.h"

namespace cv1::gui {

using namespace resources;

CUsb30Dllg::CUsb30Dllg(wxWindow* parent) { CreateFromTemplate(parent, resources::Usb30DialogTemplate()); }

void CUsb30Dllg::ShowFresh() {
    control<wxStaticText>(Usb30DialogId::Version)->SetLabel("VER...");
    control<wxButton>(Usb30DialogId::Update)->Disable();
    Show();
}

}  // namespace cv1::gui
