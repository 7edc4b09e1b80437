// The four windows against the templates they are built from: every control
// there, in order, of the right kind, with its caption, place, style and
// starting state, and the window's own caption, size and style. Places are
// compared in pixels through each window's own dialog-unit conversion, since
// dialog units follow the font.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

#include "gui_fixture.h"
#include "resources/dialog_template.h"

namespace cv1::test {
namespace {

using resources::ControlKind;
using resources::ControlTemplate;
using resources::DialogTemplate;
namespace Style = resources::ControlStyle;
namespace WindowStyle = resources::WindowStyle;

bool IsKind(wxWindow* window, ControlKind kind) {
    switch (kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button:
        case ControlKind::Indicator: return dynamic_cast<wxButton*>(window) != nullptr;
        case ControlKind::StaticText: return dynamic_cast<wxStaticText*>(window) != nullptr;
        case ControlKind::GroupBox: return dynamic_cast<wxStaticBox*>(window) != nullptr;
        case ControlKind::Edit: return dynamic_cast<wxTextCtrl*>(window) != nullptr;
        case ControlKind::DropDownList: return dynamic_cast<wxChoice*>(window) != nullptr;
        case ControlKind::CheckBox: return dynamic_cast<wxCheckBox*>(window) != nullptr;
        case ControlKind::ProgressBar: return dynamic_cast<wxGauge*>(window) != nullptr;
        case ControlKind::UpDown: return dynamic_cast<wxSpinButton*>(window) != nullptr;
    }
    return false;
}

// The controls of `window` in creation order, other windows left out.
std::vector<wxWindow*> ControlsOf(wxWindow* window) {
    std::vector<wxWindow*> controls;
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsTopLevel()) controls.push_back(child);
    }
    return controls;
}

// A label or check box sits in its template box, or, where our font needs
// more room for its text, in a wider box around it just as wide as the text.
void ExpectLabelPlace(wxWindow* label, const wxRect& box) {
    const wxRect placed = label->GetRect();
    EXPECT_EQ(placed.y, box.y);
    EXPECT_EQ(placed.height, box.height);
    if (placed.width == box.width) {
        EXPECT_EQ(placed.x, box.x);
    } else {
        EXPECT_EQ(placed.width, label->GetBestSize().x);
        EXPECT_TRUE(placed.Contains(box)) << "template box left out";
    }
}

void ExpectPlace(wxWindow* window, wxWindow* control, const ControlTemplate& row) {
    const wxPoint position = window->ConvertDialogToPixels(wxPoint(row.x, row.y));
    const wxSize size = window->ConvertDialogToPixels(wxSize(row.w, row.h));
    if (row.kind == ControlKind::StaticText || row.kind == ControlKind::CheckBox) {
        ExpectLabelPlace(control, wxRect(position, size));
        return;
    }
    EXPECT_EQ(control->GetPosition(), position);
    // A filled drop-down list whose longest entry needs more room in our
    // font is just as wide as that entry.
    if (row.kind == ControlKind::DropDownList && control->GetSize().x > size.x) {
        EXPECT_EQ(control->GetSize().x, control->GetBestSize().x);
    } else {
        EXPECT_EQ(control->GetSize().x, size.x);
    }
    // A drop-down's template height includes its open list; the closed box
    // keeps the toolkit's own height.
    if (row.kind == ControlKind::DropDownList) {
        EXPECT_EQ(control->GetSize().y, control->GetBestSize().y);
    } else {
        EXPECT_EQ(control->GetSize().y, size.y);
    }
}

// What an edit's template style asks for: read-only, right-aligned,
// multi-line, digits only.
void ExpectEditStyle(wxTextCtrl* edit, std::uint32_t style) {
    EXPECT_EQ(edit->HasFlag(wxTE_READONLY), (style & Style::ReadOnly) != 0);
    EXPECT_EQ(edit->HasFlag(wxTE_RIGHT), (style & Style::AlignRight) != 0);
    EXPECT_EQ(edit->IsMultiLine(), (style & Style::MultiLine) != 0);
    EXPECT_EQ(edit->GetValidator() != nullptr, (style & Style::DigitsOnly) != 0);
}

void ExpectControl(wxTopLevelWindow* window, wxWindow* control, const ControlTemplate& row) {
    if (row.id == resources::NoId) {
        EXPECT_LT(control->GetId(), 0);
    } else {
        EXPECT_EQ(control->GetId(), row.id);
    }
    ASSERT_TRUE(IsKind(control, row.kind));
    if (row.kind == ControlKind::Edit) {
        EXPECT_EQ(static_cast<wxTextCtrl*>(control)->GetValue().utf8_string(), row.caption);
        ExpectEditStyle(static_cast<wxTextCtrl*>(control), row.style);
    } else if (row.kind != ControlKind::DropDownList) {
        EXPECT_EQ(control->GetLabel().utf8_string(), row.caption);
    }
    if (row.kind == ControlKind::ProgressBar) {
        EXPECT_EQ(static_cast<wxGauge*>(control)->GetRange(), 100);
    }
    const bool hidden = (row.state & resources::InitialState::Hidden) != 0;
    if (row.kind == ControlKind::DefaultButton) {
        // Enter goes to a shown default button the toolkit's way.
        EXPECT_EQ(window->GetDefaultItem() == control, !hidden);
    }
    ExpectPlace(window, control, row);
    EXPECT_EQ(!control->IsShown(), hidden);
    EXPECT_EQ(!control->IsEnabled(), (row.state & resources::InitialState::Disabled) != 0);
}

void ExpectBuiltFrom(wxTopLevelWindow* window, const DialogTemplate& layout) {
    EXPECT_EQ(window->GetTitle().utf8_string(), layout.caption);
    EXPECT_EQ(window->GetClientSize(), window->ConvertDialogToPixels(wxSize(layout.w, layout.h)));
    EXPECT_EQ(window->GetFont().GetPointSize(), layout.fontPoints);
    EXPECT_EQ(window->HasFlag(wxCAPTION), (layout.style & WindowStyle::Caption) != 0);
    EXPECT_EQ(window->HasFlag(wxSYSTEM_MENU), (layout.style & WindowStyle::SystemMenu) != 0);
    EXPECT_EQ(window->HasFlag(wxMINIMIZE_BOX), (layout.style & WindowStyle::MinimizeBox) != 0);
    EXPECT_EQ(window->HasFlag(wxRESIZE_BORDER), (layout.style & WindowStyle::SizingBorder) != 0);
    EXPECT_EQ(window->HasFlag(wxSTAY_ON_TOP), (layout.style & WindowStyle::StayOnTop) != 0);
    EXPECT_EQ(window->HasFlag(wxBORDER_SIMPLE), (layout.style & WindowStyle::ThinBorder) != 0);

    const std::vector<wxWindow*> controls = ControlsOf(window);
    ASSERT_EQ(controls.size(), layout.controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& row = layout.controls[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " id " << row.id << " \"" << row.caption << "\"");
        ExpectControl(window, controls[i], row);
    }
}

class ControlTables : public MainWindowFixture {
protected:
    void SetUp() override { start("absent"); }
};

TEST_F(ControlTables, MainWindow) { ExpectBuiltFrom(window, resources::MainWindowTemplate()); }

TEST_F(ControlTables, ProgressWindow) {
    gui::DialogProgress& progress = window->progressWindow();
    ExpectBuiltFrom(&progress, resources::ProgressWindowTemplate());
    EXPECT_FALSE(progress.IsShown());
    EXPECT_EQ(progress.GetParent(), window);
}

TEST_F(ControlTables, EdidEditor) {
    gui::CAboutDlg& editor = window->editor();
    ExpectBuiltFrom(&editor, resources::EdidEditorTemplate());
    EXPECT_FALSE(editor.IsShown());
    EXPECT_EQ(editor.GetParent(), window);
}

TEST_F(ControlTables, Usb30Dialog) {
    gui::CUsb30Dllg& usb = window->usb30();
    ExpectBuiltFrom(&usb, resources::Usb30DialogTemplate());
    EXPECT_FALSE(usb.IsShown());
    EXPECT_EQ(usb.GetParent(), window);
}

// Our font is not the one the templates were measured in: every label and
// check box still shows its whole text, inside its window ("OutPort:" at the
// main window's left edge and the editor's "sRGB" need more room than their
// boxes).
TEST_F(ControlTables, LabelsShowTheirWholeText) {
    for (wxWindow* dialog : std::vector<wxWindow*>{window, &window->progressWindow(), &window->editor(), &window->usb30()}) {
        for (wxWindow* control : ControlsOf(dialog)) {
            auto* label = dynamic_cast<wxControl*>(control);
            const bool labelled = dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxCheckBox*>(control);
            if (!labelled || label->GetLabel().empty()) continue;
            SCOPED_TRACE(label->GetLabel().utf8_string());
            EXPECT_GE(label->GetSize().x, label->GetBestSize().x);
            EXPECT_GE(label->GetPosition().x, 0);
            EXPECT_LE(label->GetRect().GetRight(), dialog->GetClientSize().x);
        }
    }
}

// The main window's sorted lists show their longest entry whole, inside the
// window, also in a font wider than the one the templates were measured in
// (a fresh Wine's fallback font cut the Speed box's "100KHz" to "100KH").
TEST_F(ControlTables, SortedListsShowTheirLongestEntry) {
    for (const double scale : {1.0, 1.6}) {
        for (const int id : {gui::MainId::EdidList, gui::MainId::Speed, gui::MainId::OutPort}) {
            auto* list = window->control<wxChoice>(id);
            ASSERT_NE(list, nullptr);
            SCOPED_TRACE(list->GetString(0).utf8_string() + " at " + std::to_string(scale));
            if (scale != 1.0) {
                list->SetFont(window->GetFont().Scaled(static_cast<float>(scale)));
                window->FitListToEntries(id);
            }
            // What the entries need, not what the empty list needed when built.
            list->InvalidateBestSize();
            EXPECT_GE(list->GetSize().x, list->GetBestSize().x);
            EXPECT_LE(list->GetRect().GetRight(), window->GetClientSize().x);
        }
    }
}

// Dialog units follow each window's font: the 9-point windows are larger per
// unit than the 8-point ones, so a conversion that ignored the font would
// show here.
TEST_F(ControlTables, DialogUnitsFollowTheTemplateFont) {
    ASSERT_GT(resources::MainWindowTemplate().fontPoints, resources::ProgressWindowTemplate().fontPoints);
    const wxSize mainUnit = window->ConvertDialogToPixels(wxSize(400, 800));
    const wxSize progressUnit = window->progressWindow().ConvertDialogToPixels(wxSize(400, 800));
    EXPECT_GT(mainUnit.y, progressUnit.y);
}

}  // namespace
}  // namespace cv1::test
