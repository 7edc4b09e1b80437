#include "gui/modeless_input.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace cv1::gui {

void LetOwnedWindowsTakeInput(wxDialog& modal) {
#ifdef __WXGTK__
    // A modal GTK window grabs all input of the program; without the grab
    // the dialog still runs its own loop and ends as a modal one.
    gtk_window_set_modal(GTK_WINDOW(modal.GetHandle()), FALSE);
#endif
    // Elsewhere the modal run disables every other top-level window.
    for (wxWindow* child : modal.GetChildren()) {
        if (child->IsTopLevel()) child->Enable();
    }
}

}  // namespace cv1::gui
