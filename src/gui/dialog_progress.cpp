#include "gui/dialog_progress.h"

#include <algorithm>

namespace cv1::gui {

wxBEGIN_EVENT_TABLE(DialogProgress, wxDialog)
    EVT_BUTTON(1, DialogProgress::OnOk)
    EVT_BUTTON(2, DialogProgress::OnCancel)
    EVT_CHAR_HOOK(DialogProgress::OnCharHook)
    EVT_CLOSE(DialogProgress::OnClose)
wxEND_EVENT_TABLE()

DialogProgress::DialogProgress(wxWindow* parent) {
    CreateFromTemplate(parent, resources::ProgressWindowTemplate());
    bar_ = control<wxGauge>(BarId);
    text_ = control<wxStaticText>(TextId);
}

void DialogProgress::ShowProgress(const std::string& text, std::int32_t percent) {
    ShowProgress(Utf8(text), percent);
}

void DialogProgress::ShowProgress(const wxString& text, std::int32_t percent) {
    text_->SetLabel(wxString::Format("%s %d%%", text, percent));
    // The bar's range is 0..100: a negative value shows it empty, anything
    // above 100 full, as the bar control clips it.
    bar_->SetValue(std::clamp(percent, 0, 100));
    if (percent <= 100) {
        Show();
        // Shown windows repaint from the event loop; make the new text and
        // bar visible now even when the caller keeps the thread busy.
        Update();
    } else {
        Hide();
    }
}

void DialogProgress::OnOk(wxCommandEvent&) { Hide(); }
void DialogProgress::OnCancel(wxCommandEvent&) { Hide(); }
void DialogProgress::OnClose(wxCloseEvent&) { Hide(); }

void DialogProgress::OnCharHook(wxKeyEvent& event) {
    // Enter and Esc hide the window, as the hidden OK and Cancel would.
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        Hide();
        return;
    }
    event.Skip();
}

}  // namespace cv1::gui
