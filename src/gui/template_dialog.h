#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include "resources/dialog_template.h"

namespace cv1::gui {

// UTF-8 text of the tables and the core as a wx string.
inline wxString Utf8(const char* text) { return wxString::FromUTF8(text); }
inline wxString Utf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// A dialog laid out from a window template: the window gets the template's
// font size, so that dialog units mean what they meant to the layout, then
// every control is created at its converted place, hidden or disabled as the
// template says. What every window does alike lives here: buttons 1 and 2
// (OK and Cancel), the close box, Esc, and Enter for a hidden default button.
// The rest of the behaviour lives in the subclasses.
class TemplateDialog : public wxDialog {
public:
    const resources::DialogTemplate& layout() const { return *template_; }

    // A window whose template does not centre it opens over its owner the
    // first time it shows, not at the screen's corner; later showings keep
    // where the operator moved it.
    bool Show(bool show = true) override;

    // The control with a template id, of the expected class; null if absent.
    template <class T>
    T* control(int id) const {
        return dynamic_cast<T*>(FindWindow(id));
    }

    // Puts `text` into the label or check box with template id `id` and
    // sizes it as its creation did: its template box, wider where our font
    // needs more room for the text. A label given a longer text than its
    // template caption would otherwise lose letters (GTK wraps it out of
    // sight).
    void SetFittedLabel(int id, const wxString& text);
    // Once the drop-down list with template id `id` holds its entries: wider
    // than its template box where our font needs more room for the longest
    // one (under Wine's font "100KHz" lost its last letters), growing to the
    // right and staying inside the window.
    void FitListToEntries(int id);
    // Once the single-line edit box with template id `id` holds its text:
    // back to its template box, wider where our font needs more room for the
    // text (GTK cut the editor's "DisplayPort4K" in the Name box), growing to
    // the right and staying inside the window.
    void FitEditToText(int id);

    // Every filled drop-down list as wide as its longest entry needs, growing
    // to the right; where the window's edge is in the way, the window grows.
    // Done before each showing.
    void FitListsGrowingTheWindow();

protected:
    TemplateDialog() = default;
    bool CreateFromTemplate(wxWindow* parent, const resources::DialogTemplate& layout);

    // What the framework's OK and Cancel do: end a modal run, hide a modeless
    // window; nothing when the window says it may not end now.
    void EndDialogOrHide(int returnCode);

    // Whether the window may end now. A window whose end would abandon work
    // still running says why here and answers false; by default any time.
    virtual bool MayEnd() { return true; }
    // Whether Enter, with the focus on `focused`, ends the window when its
    // default button is hidden; by default wherever the focus is.
    virtual bool EnterEnds(const wxWindow* /*focused*/) const { return true; }

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    const resources::DialogTemplate* template_ = nullptr;
    bool placed_ = false;

    wxDECLARE_EVENT_TABLE();
};

// Creates one control of a template on `parent` (exposed for the tests). A
// label or check box whose text needs more room than its template box gets it, growing
// away from the side it is aligned to and staying inside `parent`.
wxWindow* CreateTemplateControl(wxWindow* parent, const resources::ControlTemplate& control);

}  // namespace cv1::gui
