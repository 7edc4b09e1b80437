#pragma once

#include <wx/gauge.h>
#include <wx/stattext.h>

#include "gui/template_dialog.h"
#include "operator/operator.h"

namespace cv1::gui {

// The small caption-less window above the others that shows a line of text
// over a bar (resource 130). One per program, created hidden by the main
// window; `ShowProgress` is its whole interface.
class DialogProgress final : public TemplateDialog, public ProgressDisplay {
public:
    explicit DialogProgress(wxWindow* parent);

    // "text percent%" into the text, percent into the bar; shown for a
    // percent up to 100, hidden above. GUI thread only.
    void ShowProgress(const std::string& text, std::int32_t percent) override;
    void ShowProgress(const wxString& text, std::int32_t percent);

    wxString text() const { return text_->GetLabel(); }
    int barPosition() const { return bar_->GetValue(); }

private:
    wxGauge* bar_ = nullptr;
    wxStaticText* text_ = nullptr;
};

}  // namespace cv1::gui
