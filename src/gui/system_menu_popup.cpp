#include "gui/system_menu.h"

namespace cv1::gui {

void InstallSystemMenuItem(wxTopLevelWindow& window, void (*appendItem)(wxMenu& menu)) {
    window.Bind(wxEVT_CONTEXT_MENU, [&window, appendItem](wxContextMenuEvent&) {
        wxMenu menu;
        appendItem(menu);
        window.PopupMenu(&menu);
    });
}

}  // namespace cv1::gui
