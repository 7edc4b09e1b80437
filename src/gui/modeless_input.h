#pragma once

#include <wx/dialog.h>

namespace cv1::gui {

// The main window runs modally, yet the windows it keeps beside it (progress,
// EDID editor, USB 3.0 dialog) must take the operator's input as they do on
// Windows, where a modal dialog blocks only its owners. The toolkits block all
// other windows while one runs modally; call this from within the modal run
// to open the dialog's own top-level windows to input again.
void LetOwnedWindowsTakeInput(wxDialog& modal);

}  // namespace cv1::gui
