#pragma once

#include <wx/menu.h>
#include <wx/toplevel.h>

namespace cv1::gui {

// Puts a window's extra command into its system menu: on Windows the real
// one (after a separator, as Windows programs do), elsewhere, where programs
// cannot reach the window manager's menu, a right-click menu stands in for
// it. `appendItem` adds the command's item; choosing it sends the window a
// wxEVT_MENU event with the item's id.
void InstallSystemMenuItem(wxTopLevelWindow& window, void (*appendItem)(wxMenu& menu));

}  // namespace cv1::gui
