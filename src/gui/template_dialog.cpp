#include "gui/template_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace cv1::gui {

using namespace resources;

namespace {

long WindowStyleOf(std::uint32_t style) {
    long wx = 0;
    if (style & WindowStyle::Caption) wx |= wxCAPTION;
    if (style & WindowStyle::SystemMenu) wx |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (style & WindowStyle::MinimizeBox) wx |= wxMINIMIZE_BOX;
    if (style & WindowStyle::SizingBorder) wx |= wxRESIZE_BORDER;
    if (style & WindowStyle::StayOnTop) wx |= wxSTAY_ON_TOP;
    if (style & WindowStyle::ThinBorder) wx |= wxBORDER_SIMPLE;
    return wx;
}

}  // namespace

wxWindow* CreateTemplateControl(wxWindow* parent, const ControlTemplate& c) {
    const wxPoint pos = parent->ConvertDialogToPixels(wxPoint(c.x, c.y));
    const wxSize size = parent->ConvertDialogToPixels(wxSize(c.w, c.h));
    const int id = c.id == NoId ? wxID_ANY : c.id;
    const wxString caption = Utf8(c.caption);

    wxWindow* window = nullptr;
    switch (c.kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button:
        case ControlKind::Indicator: {
            auto* button = new wxButton(parent, id, caption, pos, size);
            if (c.kind == ControlKind::DefaultButton && !(c.state & InitialState::Hidden)) button->SetDefault();
            window = button;
            break;
        }
        case ControlKind::StaticText: {
            long style = wxST_NO_AUTORESIZE;
            if (c.style & ControlStyle::AlignRight) style |= wxALIGN_RIGHT;
            if (c.style & ControlStyle::AlignCentre) style |= wxALIGN_CENTRE_HORIZONTAL;
            if (c.style & ControlStyle::Border) style |= wxBORDER_SIMPLE;
            window = new wxStaticText(parent, id, caption, pos, size, style);
            break;
        }
        case ControlKind::GroupBox:
            window = new wxStaticBox(parent, id, caption, pos, size);
            break;
        case ControlKind::Edit: {
            long style = 0;
            if (c.style & ControlStyle::ReadOnly) style |= wxTE_READONLY;
            if (c.style & ControlStyle::AlignRight) style |= wxTE_RIGHT;
            if (c.style & ControlStyle::MultiLine) style |= wxTE_MULTILINE;
            if (c.style & ControlStyle::DigitsOnly) {
                window = new wxTextCtrl(parent, id, caption, pos, size, style, wxTextValidator(wxFILTER_DIGITS));
            } else {
                window = new wxTextCtrl(parent, id, caption, pos, size, style);
            }
            break;
        }
        case ControlKind::DropDownList:
            // The template height includes the open list; the closed box
            // takes the toolkit's own height. Sorted lists are filled in our
            // order by the window, never sorted by the toolkit.
            window = new wxChoice(parent, id, pos, wxSize(size.x, -1));
            break;
        case ControlKind::CheckBox:
            window = new wxCheckBox(parent, id, caption, pos, size);
            break;
        case ControlKind::ProgressBar:
            window = new wxGauge(parent, id, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
            break;
        case ControlKind::UpDown: {
            long style = wxSP_VERTICAL;
            if (c.style & ControlStyle::ArrowKeys) style |= wxSP_ARROW_KEYS;
            window = new wxSpinButton(parent, id, pos, size, style);
            break;
        }
    }
    if (c.state & InitialState::Hidden) window->Hide();
    if (c.state & InitialState::Disabled) window->Disable();
    return window;
}

bool TemplateDialog::CreateFromTemplate(wxWindow* parent, const DialogTemplate& layout) {
    template_ = &layout;
    if (!wxDialog::Create(parent, wxID_ANY, Utf8(layout.caption), wxDefaultPosition, wxDefaultSize,
                          WindowStyleOf(layout.style) | (parent ? 0 : wxDIALOG_NO_PARENT))) {
        return false;
    }
    // Dialog units follow the window's font, so it takes the template's size
    // before anything is placed.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(layout.fontPoints);
    SetFont(font);

    SetClientSize(ConvertDialogToPixels(wxSize(layout.w, layout.h)));
    for (const ControlTemplate& control : layout.controls) CreateTemplateControl(this, control);
    if (layout.style & WindowStyle::Centred) CentreOnScreen();
    return true;
}

void TemplateDialog::EndDialogOrHide(int returnCode) {
    if (IsModal()) {
        EndModal(returnCode);
    } else {
        SetReturnCode(returnCode);
        Hide();
    }
}

}  // namespace cv1::gui
