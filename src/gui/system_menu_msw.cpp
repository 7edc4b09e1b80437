#include "gui/system_menu.h"

namespace cv1::gui {

// No right-click menu here: Windows users find the command where it has
// always been, in the window's system menu.
void InstallSystemMenuItem(wxTopLevelWindow& window, void (*appendItem)(wxMenu& menu)) {
    wxMenu* systemMenu = window.MSWGetSystemMenu();
    if (systemMenu == nullptr) return;
    systemMenu->AppendSeparator();
    appendItem(*systemMenu);
}

}  // namespace cv1::gui
