// The main window's "Debug" button: the hub tool run without arguments,
// which is the tool's update of the hub and PD firmware. It is asked first
// and ends with the verdict, as the USB 3.0 window's Update does.

#include "gui/main_dlg.h"

namespace cv1::gui {

void CZorvanCV1Dlg::OnDebug(wxCommandEvent&) { usb30_->UpdateAfterAsking(); }

}  // namespace cv1::gui
