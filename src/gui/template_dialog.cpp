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

#include <algorithm>

namespace cv1::gui {

using namespace resources;

namespace {
// Buttons 1 and 2 of every template: the framework's OK and Cancel.
constexpr int OkId = 1;
constexpr int CancelId = 2;
}  // namespace

wxBEGIN_EVENT_TABLE(TemplateDialog, wxDialog)
    EVT_BUTTON(OkId, TemplateDialog::OnOk)
    EVT_BUTTON(CancelId, TemplateDialog::OnCancel)
    EVT_CLOSE(TemplateDialog::OnClose)
    EVT_CHAR_HOOK(TemplateDialog::OnCharHook)
wxEND_EVENT_TABLE()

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

// The template boxes were measured in another font; a label, check box or
// drop-down list that would lose letters in ours grows to its text's width,
// keeping its aligned edge where the parent leaves room for that.
void WidenToText(wxWindow* parent, wxWindow* label, std::uint32_t style) {
    const wxRect box = label->GetRect();
    const int needed = label->GetBestSize().x;
    if (needed <= box.width) return;
    const int extra = needed - box.width;
    int x = box.x;
    if (style & ControlStyle::AlignRight) x -= extra;
    if (style & ControlStyle::AlignCentre) x -= extra / 2;
    x = std::clamp(x, 0, std::max(0, parent->GetClientSize().x - needed));
    label->SetSize(x, box.y, needed, box.height);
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
            WidenToText(parent, window, c.style);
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
            WidenToText(parent, window, c.style);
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

void TemplateDialog::FitListsGrowingTheWindow() {
    for (wxWindow* child : GetChildren()) {
        auto* list = dynamic_cast<wxChoice*>(child);
        if (list == nullptr || list->GetCount() == 0) continue;
        list->InvalidateBestSize();
        const wxRect box = list->GetRect();
        const int needed = list->GetBestSize().x;
        if (needed <= box.width) continue;
        list->SetSize(box.x, box.y, needed, box.height);
        // A list at the window's edge takes the room from the window, not
        // from the label to its left.
        const int margin = ConvertDialogToPixels(wxSize(2, 0)).x;
        const wxSize client = GetClientSize();
        if (box.x + needed + margin > client.x) SetClientSize(box.x + needed + margin, client.y);
    }
}

bool TemplateDialog::Show(bool show) {
    // Lists are filled after the window is made; before it shows, each gets
    // the room its longest entry needs in this font.
    if (show && template_ != nullptr) FitListsGrowingTheWindow();
    if (show && !placed_ && template_ != nullptr) {
        placed_ = true;
        if (!(template_->style & WindowStyle::Centred) && GetParent() != nullptr) CentreOnParent();
    }
    return wxDialog::Show(show);
}

void TemplateDialog::SetFittedLabel(int id, const wxString& text) {
    wxWindow* label = FindWindow(id);
    const auto entry = std::find_if(layout().controls.begin(), layout().controls.end(),
                                    [id](const ControlTemplate& c) { return c.id == id; });
    if (label == nullptr || entry == layout().controls.end()) return;
    label->SetLabel(text);
    // Back to the template box, then as wide as the new text needs; the
    // best size is stale after a label change of a control that does not
    // resize itself.
    label->SetSize(wxRect(ConvertDialogToPixels(wxPoint(entry->x, entry->y)), ConvertDialogToPixels(wxSize(entry->w, entry->h))));
    label->InvalidateBestSize();
    WidenToText(this, label, entry->style);
}

void TemplateDialog::FitListToEntries(int id) {
    if (wxWindow* list = FindWindow(id)) {
        list->InvalidateBestSize();
        WidenToText(this, list, ControlStyle::None);
    }
}

void TemplateDialog::FitEditToText(int id) {
    auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    const auto entry = std::find_if(layout().controls.begin(), layout().controls.end(),
                                    [id](const ControlTemplate& c) { return c.id == id; });
    if (box == nullptr || box->IsMultiLine() || entry == layout().controls.end()) return;
    const wxRect templateBox(ConvertDialogToPixels(wxPoint(entry->x, entry->y)),
                             ConvertDialogToPixels(wxSize(entry->w, entry->h)));
    const int needed = box->GetSizeFromTextSize(box->GetTextExtent(box->GetValue()).x).x;
    const int width = std::max(templateBox.width, needed);
    const int x = std::clamp(templateBox.x, 0, std::max(0, GetClientSize().x - width));
    box->SetSize(x, templateBox.y, width, templateBox.height);
}

void TemplateDialog::OnOk(wxCommandEvent&) { EndDialogOrHide(OkId); }
void TemplateDialog::OnCancel(wxCommandEvent&) { EndDialogOrHide(CancelId); }
void TemplateDialog::OnClose(wxCloseEvent& event) {
    // The system ending the session cannot be refused; whatever runs is
    // waited for as the program ends.
    if (!event.CanVeto()) {
        if (IsModal()) EndModal(CancelId);
        else Hide();
        return;
    }
    EndDialogOrHide(CancelId);
}

void TemplateDialog::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            EndDialogOrHide(CancelId);
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: {
            // A visible default button takes Enter the toolkit's way. A
            // hidden one still ends the window, as the dialog manager does,
            // unless Enter is meant for a push button that has the focus.
            auto* ok = dynamic_cast<wxButton*>(FindWindow(OkId));
            if (ok == nullptr || ok->IsShown()) break;
            wxWindow* focus = FindFocus();
            auto* focused = dynamic_cast<wxButton*>(focus);
            if (focused && focused->GetParent() == this && focused->IsShownOnScreen() && focused->IsEnabled()) break;
            // Kept from the toolkit too, which would press a hidden OK.
            if (!EnterEnds(focus)) return;
            EndDialogOrHide(OkId);
            return;
        }
        default:
            break;
    }
    event.Skip();
}

void TemplateDialog::EndDialogOrHide(int returnCode) {
    if (!MayEnd()) return;
    if (IsModal()) {
        EndModal(returnCode);
    } else {
        SetReturnCode(returnCode);
        Hide();
    }
}

}  // namespace cv1::gui
