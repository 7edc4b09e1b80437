#pragma once

#include "gui/template_dialog.h"

namespace cv1::gui {

// The EDID editor (resource 100, caption "EDID"). The main window keeps one
// hidden, modeless instance that shows the working EDID; its system-menu item
// opens a second, modal instance with nothing filled in.
class CAboutDlg final : public TemplateDialog {
public:
    static constexpr int TextId = 1018;
    static constexpr int VersionListId = 1050;
    static constexpr int ColourBitsListId = 1051;
    static constexpr int InterfaceListId = 1052;
    static constexpr int ColourFormatListId = 1053;

    explicit CAboutDlg(wxWindow* parent);

    // Fills the four header lists with their choices; the main window does
    // this once, for its own instance, at start-up.
    void FillLists();

private:
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};

}  // namespace cv1::gui
