#include <gtk/gtk.h>

#include "gui/compact_style.h"

namespace cv1::gui {

namespace {
// Trims the side padding of a drop-down list's button and its arrow, and of
// single-line edits, whose template widths hold values like "594.00MHz";
// everything else keeps the theme's look.
constexpr char CompactCss[] =
    "combobox button.combo { padding-left: 3px; padding-right: 1px; }"
    "combobox arrow { min-width: 8px; }"
    "entry { padding-left: 3px; padding-right: 3px; }";
}  // namespace

void UseCompactControls() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) return;
    GtkCssProvider* provider = gtk_css_provider_new();
    if (gtk_css_provider_load_from_data(provider, CompactCss, -1, nullptr))
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}  // namespace cv1::gui
