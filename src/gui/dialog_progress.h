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
    static constexpr int TextId = 1017;
    static constexpr int BarId = 1016;

    explicit DialogProgress(wxWindow* parent);

    // "text percent%" into the text, percent into the bar; shown for a
    // percent up to 100, hidden above. GUI thread only.
    void ShowProgress(const std::string& text, std::int32_t percent) override;
    void ShowProgress(const wxString& text, std::int32_t percent);

    wxString text() const { return text_->GetLabel(); }
    int barPosition() const { return bar_->GetValue(); }

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    wxGauge* bar_ = nullptr;
    wxStaticText* text_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace cv1::gui
