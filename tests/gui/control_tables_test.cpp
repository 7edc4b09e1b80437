// The four windows against their templates as written down for the converter
// tool: every control there, in order, of the right kind, with its caption,
// place and starting state. Places are compared in pixels through each
// window's own dialog-unit conversion, since dialog units follow the font.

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

namespace cv1::test {
namespace {

enum class Kind { Button, Static, Group, Edit, List, Check, Gauge, Spin };
constexpr int Free = -1;      // label or frame without an id
constexpr int Anywhere = -1;  // place not fixed by the template (editor labels)

struct Row {
    int id;
    Kind kind;
    const char* caption;
    int x, y, w, h;
    bool hidden = false;
    bool disabled = false;
};

bool IsKind(wxWindow* window, Kind kind) {
    switch (kind) {
        case Kind::Button: return dynamic_cast<wxButton*>(window) != nullptr;
        case Kind::Static: return dynamic_cast<wxStaticText*>(window) != nullptr;
        case Kind::Group: return dynamic_cast<wxStaticBox*>(window) != nullptr;
        case Kind::Edit: return dynamic_cast<wxTextCtrl*>(window) != nullptr;
        case Kind::List: return dynamic_cast<wxChoice*>(window) != nullptr;
        case Kind::Check: return dynamic_cast<wxCheckBox*>(window) != nullptr;
        case Kind::Gauge: return dynamic_cast<wxGauge*>(window) != nullptr;
        case Kind::Spin: return dynamic_cast<wxSpinButton*>(window) != nullptr;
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

void ExpectControls(wxWindow* window, const std::vector<Row>& rows) {
    const std::vector<wxWindow*> controls = ControlsOf(window);
    ASSERT_EQ(controls.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        wxWindow* control = controls[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " id " << row.id << " \"" << row.caption << "\"");
        if (row.id == Free) {
            EXPECT_LT(control->GetId(), 0);
        } else {
            EXPECT_EQ(control->GetId(), row.id);
        }
        EXPECT_TRUE(IsKind(control, row.kind));
        if (row.kind != Kind::Edit && row.kind != Kind::List) {
            EXPECT_EQ(control->GetLabel().utf8_string(), row.caption);
        }
        if (row.kind == Kind::Edit) {
            EXPECT_EQ(static_cast<wxTextCtrl*>(control)->GetValue(), "");
        }
        if (row.x != Anywhere && (row.kind == Kind::Static || row.kind == Kind::Check)) {
            ExpectLabelPlace(control, wxRect(window->ConvertDialogToPixels(wxPoint(row.x, row.y)),
                                             window->ConvertDialogToPixels(wxSize(row.w, row.h))));
        } else if (row.x != Anywhere) {
            EXPECT_EQ(control->GetPosition(), window->ConvertDialogToPixels(wxPoint(row.x, row.y)));
            const wxSize size = window->ConvertDialogToPixels(wxSize(row.w, row.h));
            // A filled drop-down list whose longest entry needs more room
            // in our font is just as wide as that entry.
            if (row.kind == Kind::List && control->GetSize().x > size.x) {
                EXPECT_EQ(control->GetSize().x, control->GetBestSize().x);
            } else {
                EXPECT_EQ(control->GetSize().x, size.x);
            }
            // A drop-down's template height includes its open list; the
            // closed box keeps the toolkit's own height.
            if (row.kind == Kind::List) {
                EXPECT_EQ(control->GetSize().y, control->GetBestSize().y);
            } else {
                EXPECT_EQ(control->GetSize().y, size.y);
            }
        }
        EXPECT_EQ(!control->IsShown(), row.hidden);
        EXPECT_EQ(!control->IsEnabled(), row.disabled);
    }
}

void ExpectWindow(wxTopLevelWindow* window, const char* caption, int w, int h) {
    EXPECT_EQ(window->GetTitle().utf8_string(), caption);
    EXPECT_EQ(window->GetClientSize(), window->ConvertDialogToPixels(wxSize(w, h)));
}

constexpr bool H = true;

class ControlTables : public MainWindowFixture {
protected:
    void SetUp() override { start("absent"); }
};

TEST_F(ControlTables, MainWindow) {
    ExpectWindow(window, "Zorvan USB V2.10", 312, 215);
    EXPECT_TRUE(window->HasFlag(wxMINIMIZE_BOX));
    EXPECT_TRUE(window->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(window->HasFlag(wxSYSTEM_MENU));
    ExpectControls(window, {
        {1, Kind::Button, "确定", 213, 194, 50, 14, H},
        {2, Kind::Button, "取消", 263, 194, 43, 14, H},
        {1000, Kind::Button, "Open", 14, 34, 71, 10, H, H},
        {1006, Kind::Static, "Path:", 9, 177, 20, 8},
        {1001, Kind::Button, "Load", 200, 150, 49, 16},
        {1002, Kind::Button, "ToBin", 141, 153, 40, 15, H},
        {1003, Kind::Button, "Update", 254, 150, 49, 16, false, H},
        {1004, Kind::Gauge, "", 3, 200, 307, 16, H},
        {1005, Kind::Static, "Static", 108, 189, 92, 8, H},
        {1007, Kind::Static, "Date:", 9, 188, 95, 8},
        {1010, Kind::Edit, "", 26, 176, 279, 12},
        {1012, Kind::Button, "EDID Set", 200, 66, 49, 16},
        {1013, Kind::Button, "EDID Export", 255, 66, 49, 16},
        {1014, Kind::List, "", 33, 69, 99, 18},
        {1015, Kind::Edit, "", 33, 89, 36, 14, false, H},
        {1016, Kind::Edit, "", 85, 89, 36, 14, false, H},
        {1017, Kind::Edit, "", 137, 89, 36, 14, false, H},
        {Free, Kind::Static, "EDID:", 12, 71, 19, 8},
        {Free, Kind::Static, "W:", 21, 91, 10, 8},
        {Free, Kind::Static, "H:", 74, 91, 8, 8},
        {Free, Kind::Static, "F:", 127, 91, 8, 8},
        {Free, Kind::Group, "EDID", 2, 57, 309, 73},
        {Free, Kind::Group, "Update", 2, 133, 309, 75},
        {1019, Kind::List, "", 147, 16, 37, 14},
        {Free, Kind::Static, "Speed:", 123, 17, 23, 8},
        {1020, Kind::Button, "EDID Import", 255, 87, 49, 16},
        {1021, Kind::Button, "EDID Study", 200, 108, 49, 16},
        {1022, Kind::Button, "Debug", 256, 8, 49, 16},
        {1031, Kind::List, "", 38, 15, 75, 12},
        {Free, Kind::Static, "MODEL:", 10, 17, 28, 9},
        {1018, Kind::Edit, "", 20, 145, 24, 12, H, H},
        {1023, Kind::Edit, "", 72, 145, 24, 12, H, H},
        {1024, Kind::Edit, "", 125, 145, 24, 12, H, H},
        {Free, Kind::Static, "Hb:", 6, 147, 12, 8, H},
        {Free, Kind::Static, "Hf:", 61, 147, 10, 8, H},
        {Free, Kind::Static, "Hs:", 113, 147, 12, 8, H},
        {1038, Kind::Spin, "", 158, 114, 10, 14, H},
        {1037, Kind::Spin, "", 105, 114, 10, 14, H},
        {1036, Kind::Spin, "", 53, 114, 10, 14, H},
        {1039, Kind::Button, "Open", 10, 33, 74, 13},
        {1041, Kind::Check, "Down", 145, 71, 38, 11},
        {1025, Kind::Button, "USB 3.0", 256, 31, 49, 16},
        {1026, Kind::Button, "Advanced", 255, 108, 49, 16},
        {Free, Kind::Group, "Status", 2, 0, 309, 54},
        {1027, Kind::List, "", 33, 110, 36, 14},
        {Free, Kind::Static, "OutPort:", 4, 112, 27, 10},
        {1029, Kind::Button, "Reset", 201, 31, 49, 16},
    });
    // Only digits go into the custom size fields.
    for (int id : {1015, 1016, 1017}) EXPECT_NE(control<wxTextCtrl>(id)->GetValidator(), nullptr);
    EXPECT_TRUE(control<wxTextCtrl>(1010)->HasFlag(wxTE_READONLY));
    EXPECT_TRUE(control<wxTextCtrl>(1010)->HasFlag(wxTE_RIGHT));
}

TEST_F(ControlTables, ProgressWindow) {
    gui::DialogProgress& progress = window->progressWindow();
    ExpectWindow(&progress, "", 327, 74);
    EXPECT_FALSE(progress.HasFlag(wxCAPTION));
    EXPECT_TRUE(progress.HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(progress.IsShown());
    EXPECT_EQ(progress.GetParent(), window);
    ExpectControls(&progress, {
        {1, Kind::Button, "确定", 198, 53, 50, 14, H},
        {2, Kind::Button, "取消", 270, 53, 50, 14, H},
        {1016, Kind::Gauge, "", 7, 27, 313, 28},
        {1017, Kind::Static, "Static", 7, 14, 313, 8},
    });
    EXPECT_EQ(progress.control<wxGauge>(1016)->GetRange(), 100);
}

TEST_F(ControlTables, EdidEditor) {
    gui::CAboutDlg& editor = window->editor();
    ExpectWindow(&editor, "EDID", 261, 299);
    EXPECT_FALSE(editor.IsShown());
    EXPECT_EQ(editor.GetParent(), window);
    ExpectControls(&editor, {
        {1, Kind::Button, "Cancel", 211, 278, 44, 14},
        {1018, Kind::Edit, "", 7, 0, 247, 149},
        {1021, Kind::Button, "Save", 147, 278, 44, 14},
        {1015, Kind::Edit, "", 42, 204, 35, 12},
        {1016, Kind::Edit, "", 122, 204, 34, 12},
        {1017, Kind::Edit, "", 199, 204, 45, 12},
        {1019, Kind::Edit, "", 42, 261, 49, 12},
        {1022, Kind::Button, "Refresh", 7, 278, 44, 14},
        {1023, Kind::Button, "EDID Write", 69, 278, 44, 14},
        {1040, Kind::Check, "0x", 119, 283, 20, 9},
        {1020, Kind::Edit, "", 42, 190, 34, 12},
        {1024, Kind::Edit, "", 122, 190, 34, 12},
        {1025, Kind::Edit, "", 199, 189, 45, 12},
        {1050, Kind::List, "", 42, 152, 32, 12},
        {1051, Kind::List, "", 115, 153, 51, 12},
        {1052, Kind::List, "", 205, 153, 49, 12},
        {1053, Kind::List, "", 42, 171, 163, 12},
        {1041, Kind::Check, "sRGB", 218, 172, 27, 9},
        {1026, Kind::Edit, "", 42, 218, 35, 12},
        {1027, Kind::Edit, "", 42, 232, 35, 12},
        {1028, Kind::Edit, "", 42, 246, 35, 12},
        {1029, Kind::Edit, "", 122, 218, 35, 12},
        {1030, Kind::Edit, "", 122, 232, 35, 12},
        {1031, Kind::Edit, "", 122, 246, 35, 12},
        {1042, Kind::Check, "DIV", 122, 263, 34, 9},
        {Free, Kind::Static, "EDID Ver:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "Color Bit:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "Interface:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "RGB YCrCb:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "H Total:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, " H Total:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "PClock:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "H Active:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "H Active:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "Refresh:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "H Blank:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "H Front:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "H Sync:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "V Blank:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "V Front:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "V Sync:", Anywhere, 0, 0, 0},
        {Free, Kind::Static, "Name:", Anywhere, 0, 0, 0},
    });
    for (int id : {1019, 1020, 1024, 1025}) EXPECT_TRUE(editor.control<wxTextCtrl>(id)->HasFlag(wxTE_READONLY)) << id;
    EXPECT_TRUE(editor.control<wxTextCtrl>(1018)->IsMultiLine());
}

TEST_F(ControlTables, Usb30Dialog) {
    gui::CUsb30Dllg& usb = window->usb30();
    ExpectWindow(&usb, "USB3.0", 309, 133);
    EXPECT_TRUE(usb.HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(usb.IsShown());
    EXPECT_EQ(usb.GetParent(), window);
    ExpectControls(&usb, {
        {1, Kind::Button, "确定", 198, 112, 50, 14, H},
        {2, Kind::Button, "取消", 252, 112, 50, 14},
        {1021, Kind::Button, "Scan", 252, 6, 50, 14},
        {1022, Kind::Button, "Load Hub", 252, 33, 50, 14},
        {1029, Kind::Button, "Load PD", 252, 60, 50, 14},
        {1003, Kind::Button, "Update", 252, 87, 50, 14, false, H},
        {1056, Kind::Static, "VER...", 7, 7, 237, 14},
        {1018, Kind::Edit, "", 37, 34, 207, 13},
        {1019, Kind::Edit, "", 37, 60, 207, 13},
        {Free, Kind::Static, "Hub File:", 4, 35, 30, 12},
        {Free, Kind::Static, "PD File:", 7, 62, 27, 9},
        {1016, Kind::Gauge, "", 7, 102, 295, 24, H},
        {1057, Kind::Static, "...", 7, 89, 244, 8, H},
    });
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
    const wxSize mainUnit = window->ConvertDialogToPixels(wxSize(400, 800));
    const wxSize progressUnit = window->progressWindow().ConvertDialogToPixels(wxSize(400, 800));
    EXPECT_EQ(window->GetFont().GetPointSize(), 9);
    EXPECT_EQ(window->progressWindow().GetFont().GetPointSize(), 8);
    EXPECT_EQ(window->usb30().GetFont().GetPointSize(), 8);
    EXPECT_EQ(window->editor().GetFont().GetPointSize(), 9);
    EXPECT_GT(mainUnit.y, progressUnit.y);
}

}  // namespace
}  // namespace cv1::test
