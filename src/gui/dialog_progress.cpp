#include "gui/dialog_progress.h"

#include <algorithm>

#include "resources/progress_window_ids.h"

namespace cv1::gui {

using namespace resources;

DialogProgress::DialogProgress(wxWindow* parent) {
    CreateFromTemplate(parent, resources::ProgressWindowTemplate());
    bar_ = control<wxGauge>(ProgressWindowId::Bar);
    text_ = control<wxStaticText>(ProgressWindowId::Text);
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

}  // namespace cv1::gui
