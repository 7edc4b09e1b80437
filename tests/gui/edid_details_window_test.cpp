// "EDID details" as the operator reaches it: from the editor after a Study,
// the report in its tree with the findings coloured, and the comparison with
// a file and with the converter's EDID; and the editor's Name box, which
// shows its whole text.

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/display.h>

#include <cstdlib>
#include <functional>

#include <algorithm>
#include <fstream>

#include "default_monitors.h"
#include "edid/edid_templates.h"
#include "edid/report/edid_diff.h"
#include "edid/report/edid_report_text.h"
#include "gui/edid_details_dlg.h"
#include "gui_fixture.h"
#include "resources/edid_editor_ids.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace Id = resources::EdidEditorId;

class EdidDetailsWindow : public MainWindowFixture {
protected:
    void connect(const std::string& words) {
        start(words);
        tick();
    }

    gui::EdidDetailsDlg& openDetails() {
        clickIn(window->editor(), Id::Details);
        gui::EdidDetailsDlg* details = window->editor().details();
        EXPECT_NE(details, nullptr);
        return *details;
    }

    ScratchFolder folder;
};

TEST_F(EdidDetailsWindow, AfterAStudyShowsTheMonitorsReportWithTheFindingsColoured) {
    connect("emulator");
    click(gui::MainId::EdidStudy);
    ASSERT_TRUE(window->editor().IsShown());
    gui::EdidDetailsDlg& details = openDetails();
    EXPECT_TRUE(details.IsShown());
    EXPECT_EQ(details.GetTitle(), "EDID details");
    EXPECT_EQ(details.GetFont().GetPointSize(), window->editor().GetFont().GetPointSize());

    const Bytes monitor = sim::DefaultMonitorEdid(0);
    const edid::EdidReport report = edid::BuildEdidReport(monitor);
    const std::vector<std::string> shown = details.TreeLines();
    // Every line of the report is in the tree, sections at the top level,
    // their lines under them.
    for (const edid::ReportLine& line : edid::EdidReportLines(report)) {
        SCOPED_TRACE(line.text);
        const bool heading = line.kind == edid::ReportLineKind::Heading;
        const bool top = heading || line.kind == edid::ReportLineKind::Verdict;
        const std::string text = line.kind == edid::ReportLineKind::Verdict ? "Verdict: " + line.text : line.text;
        const std::string indent = top ? "" : line.kind == edid::ReportLineKind::Detail ? "    " : "  ";
        EXPECT_NE(std::find(shown.begin(), shown.end(), indent + text), shown.end());
    }
    ASSERT_FALSE(report.findings.empty());
    for (const edid::EdidFinding& finding : report.findings) {
        EXPECT_EQ(details.LineColour(edid::FindingText(finding)), finding.level == edid::FindingLevel::Failure
                                                                      ? gui::EdidDetailsDlg::FailureColour
                                                                      : gui::EdidDetailsDlg::WarningColour);
    }
}

TEST_F(EdidDetailsWindow, ComparesWithAFileAndWithTheConvertersEdid) {
    connect("emulator");
    click(gui::MainId::EdidStudy);
    gui::EdidDetailsDlg& details = openDetails();
    const Bytes monitor = sim::DefaultMonitorEdid(0);

    Bytes renamed = monitor;
    const std::uint8_t nameTag[] = {0x00, 0x00, 0x00, 0xFC};
    const auto name = std::search(renamed.begin(), renamed.end(), std::begin(nameTag), std::end(nameTag));
    ASSERT_NE(name, renamed.end());
    name[5] = static_cast<std::uint8_t>(name[5] ^ 0x01);  // the name's first letter
    unsigned sum = 0;
    for (std::size_t i = 0; i < 127; ++i) sum += renamed[i];
    renamed[127] = static_cast<std::uint8_t>(256 - sum % 256);
    const auto file = folder / "renamed.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(renamed.data()), renamed.size());
    op.chooseNext(file.string());
    clickIn(details, gui::EdidDetailsId::CompareFile);
    const std::string before = edid::BuildEdidReport(monitor).field("Vendor & product", "Name");
    const std::string after = edid::BuildEdidReport(renamed).field("Vendor & product", "Name");
    ASSERT_NE(before, after);
    // The field, then the bytes that changed: the name's letter and the
    // checksum.
    const std::vector<edid::EdidDifference> changedBytes = edid::DiffEdidBytes(monitor, renamed);
    ASSERT_EQ(changedBytes.size(), 2u);
    std::vector<std::string> rows{"Vendor & product/Name | " + before + " | " + after};
    for (const edid::EdidDifference& d : changedBytes) rows.push_back(d.path + " | " + d.a + " | " + d.b);
    EXPECT_EQ(details.ComparisonRows(), rows);
    EXPECT_NE(details.ComparisonSummary().find("1 field differs and 2 runs of bytes"), std::string::npos)
        << details.ComparisonSummary();

    // The converter's EDID, read as "EDID Export" reads it, and loaded nowhere.
    const std::array<std::uint8_t, 512> imageBefore = state->EdidImage;
    clickIn(details, gui::EdidDetailsId::CompareStored);
    const Bytes stored = window->ReadStoredEdid().value();
    std::vector<edid::EdidDifference> expected =
        edid::DiffEdidReports(edid::BuildEdidReport(monitor), edid::BuildEdidReport(stored));
    const std::vector<edid::EdidDifference> storedBytes = edid::DiffEdidBytes(monitor, stored);
    expected.insert(expected.end(), storedBytes.begin(), storedBytes.end());
    ASSERT_EQ(details.ComparisonRows().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(details.ComparisonRows()[i], expected[i].path + " | " + expected[i].a + " | " + expected[i].b);
    }
    EXPECT_NE(details.ComparisonSummary().find("Compared with the converter's EDID"), std::string::npos);
    // No path or value is cut: each column is as wide as its longest text.
    auto* list = dynamic_cast<wxListCtrl*>(details.FindWindow(gui::EdidDetailsId::Comparison));
    ASSERT_NE(list, nullptr);
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        for (long row = 0; row < list->GetItemCount(); ++row) {
            const wxString text = list->GetItemText(row, column);
            EXPECT_GE(list->GetColumnWidth(column), list->GetTextExtent(text).x) << text;
        }
    }
    EXPECT_EQ(state->EdidImage, imageBefore);
    EXPECT_TRUE(op.messages().empty());
}

TEST_F(EdidDetailsWindow, TextThatIsNoEdidIsSaidInRed) {
    connect("emulator");
    window->editor().control<wxTextCtrl>(Id::Text)->ChangeValue("12 34");
    gui::EdidDetailsDlg& details = openDetails();
    const std::vector<std::string> shown = details.TreeLines();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("holds 2 bytes"), std::string::npos) << shown[0];
    EXPECT_EQ(details.LineColour(shown[0]), gui::EdidDetailsDlg::FailureColour);
}

TEST(EdidDetailsWrap, BreaksAtBlanksIntoPiecesThatFitAndJoinAgain) {
    // One unit per character.
    const auto measure = [](const wxString& text) { return static_cast<int>(text.length()); };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"short line", 40, {"short line"}},
        {"the range limits descriptor is missing", 16, {"the range limits", "descriptor is", "missing"}},
        {"a  double blank", 3, {"a ", "double", "blank"}},
        {"unbreakable-word here", 5, {"unbreakable-word", "here"}},
        {"", 10, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> pieces;
        wxString joined;
        for (const wxString& piece : gui::WrapAtBlanks(c.text, c.width, measure)) {
            pieces.push_back(piece.utf8_string());
            joined += (pieces.size() == 1 ? "" : " ") + piece;
        }
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(joined, c.text);
    }
}

// In a window narrower than its lines the findings wrap instead of being cut:
// every item fits beside its indent unless it is one word, and each line
// still reads whole, in its colour.
TEST_F(EdidDetailsWindow, LongLinesWrapAndStillReadWhole) {
    connect("emulator");
    click(gui::MainId::EdidStudy);
    gui::EdidDetailsDlg& details = openDetails();
    details.SetClientSize(details.ConvertDialogToPixels(wxSize(150, 299)));
    details.Layout();
    const Bytes monitor = sim::DefaultMonitorEdid(0);
    details.ShowEdid(monitor, "the monitor");

    auto* tree = dynamic_cast<wxTreeCtrl*>(details.FindWindow(gui::EdidDetailsId::Tree));
    ASSERT_NE(tree, nullptr);
    std::size_t items = 0;
    const std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int depth) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk(); item = tree->GetNextChild(parent, cookie)) {
            ++items;
            const wxString text = tree->GetItemText(item);
            if (text.Find(' ') != wxNOT_FOUND) {
                // In the font it is drawn in: the verdict is bold.
                const wxFont font = tree->IsBold(item) ? tree->GetFont().Bold() : tree->GetFont();
                int width = 0;
                int height = 0;
                tree->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
                EXPECT_LE(width + static_cast<int>(tree->GetIndent()) * (depth + 1), tree->GetClientSize().x) << text;
            }
            walk(item, depth + 1);
        }
    };
    walk(tree->GetRootItem(), 0);
    const std::vector<std::string> lines = details.TreeLines();
    EXPECT_GT(items, lines.size()) << "some line was broken";
    const edid::EdidReport report = edid::BuildEdidReport(monitor);
    for (const edid::EdidFinding& finding : report.findings) {
        const std::string text = edid::FindingText(finding);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "  " + text), lines.end()) << text;
        EXPECT_TRUE(details.LineColour(text).IsOk()) << text;
    }
}

// The editor opens over the main window, and the details window beside the
// editor where the screen has room, not at the screen's corner.
TEST_F(EdidDetailsWindow, OpensBesideTheEditorOverTheMainWindow) {
    connect("emulator");
    window->Show();
    window->Move(0, 100);
    click(gui::MainId::Advanced);
    gui::CAboutDlg& editor = window->editor();
    ASSERT_TRUE(editor.IsShown());
    const wxRect main = window->GetScreenRect();
    const wxPoint editorCentre = editor.GetScreenRect().GetPosition() + editor.GetSize() / 2;
    EXPECT_LE(std::abs(editorCentre.x - (main.x + main.width / 2)), 2);
    EXPECT_LE(std::abs(editorCentre.y - (main.y + main.height / 2)), 2);

    gui::EdidDetailsDlg& details = openDetails();
    const wxRect beside = details.GetScreenRect();
    const wxRect under = editor.GetScreenRect();
    ASSERT_LE(under.GetRight() + beside.width, wxDisplay(&editor).GetClientArea().GetRight()) << "room on the right";
    EXPECT_EQ(beside.GetPosition(), wxPoint(under.GetRight() + 1, under.y));
}

// GTK's font needs more room than the template box gives the Name box: it
// grows to the right to show the whole name, and stays in the window.
TEST_F(EdidDetailsWindow, EditorNameBoxShowsTheWholeName) {
    connect("emulator");
    click(gui::MainId::Advanced);
    auto* name = window->editor().control<wxTextCtrl>(Id::NameBox);
    ASSERT_EQ(name->GetValue(), "DisplayPort4K");
    for (int id : {Id::NameBox, Id::HActiveBox, Id::RefreshBox, Id::PixelClockBox}) {
        auto* box = window->editor().control<wxTextCtrl>(id);
        SCOPED_TRACE(box->GetValue().utf8_string());
        EXPECT_GE(box->GetSize().x, box->GetSizeFromTextSize(box->GetTextExtent(box->GetValue()).x).x);
        EXPECT_LE(box->GetRect().GetRight(), window->editor().GetClientSize().x);
    }
}

// In a font wider than the one the template was measured in (Wine's
// substitute cut "DisplayPort" to "DisplayPor"), the editor's lists show
// their longest entry whole when it shows: each keeps its place and grows to
// the right, and the window grows where its edge is in the way.
TEST_F(EdidDetailsWindow, EditorListsShowTheirLongestEntryInAWiderFont) {
    connect("emulator");
    gui::CAboutDlg& editor = window->editor();
    const std::vector<int> lists{Id::VersionList, Id::ColorDepthList, Id::InterfaceList, Id::ColorFormatList};
    std::vector<wxPoint> places;
    for (int id : lists) {
        auto* list = editor.control<wxChoice>(id);
        places.push_back(list->GetPosition());
        list->SetFont(editor.GetFont().Scaled(1.6f));
    }
    const int widthBefore = editor.GetClientSize().x;
    click(gui::MainId::Advanced);
    ASSERT_TRUE(editor.IsShown());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        auto* list = editor.control<wxChoice>(lists[i]);
        SCOPED_TRACE(lists[i]);
        list->InvalidateBestSize();
        EXPECT_GE(list->GetSize().x, list->GetBestSize().x);
        EXPECT_EQ(list->GetPosition(), places[i]);
        EXPECT_LE(list->GetRect().GetRight(), editor.GetClientSize().x);
    }
    EXPECT_GT(editor.GetClientSize().x, widthBefore) << "the interface list at the edge needed more room";
}

}  // namespace
}  // namespace cv1::test
