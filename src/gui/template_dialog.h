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
// template says. Behaviour lives in the subclasses.
class TemplateDialog : public wxDialog {
public:
    const resources::DialogTemplate& layout() const { return *template_; }

    // The control with a template id, of the expected class; null if absent.
    template <class T>
    T* control(int id) const {
        return dynamic_cast<T*>(FindWindow(id));
    }

protected:
    TemplateDialog() = default;
    bool CreateFromTemplate(wxWindow* parent, const resources::DialogTemplate& layout);

    // What the framework's OK and Cancel do: end a modal run, hide a modeless
    // window.
    void EndDialogOrHide(int returnCode);

private:
    const resources::DialogTemplate* template_ = nullptr;
};

// Creates one control of a template on `parent` (exposed for the tests).
wxWindow* CreateTemplateControl(wxWindow* parent, const resources::ControlTemplate& control);

}  // namespace cv1::gui
