#pragma once

#include "gui/template_dialog.h"

namespace cv1::gui {

// The USB 3.0 hub and PD updater window (resource 136). One per program,
// created hidden by the main window and shown by its "USB 3.0" button; Cancel,
// the close box and Esc hide it again.
class CUsb30Dllg final : public TemplateDialog {
public:
    explicit CUsb30Dllg(wxWindow* parent);

    // What the main window's "USB 3.0" button does: version line back to
    // "VER...", "Update" off until a scan finds the hub, then show.
    void ShowFresh();
};

}  // namespace cv1::gui
