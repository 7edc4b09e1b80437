#include "gui/edid_details_dlg.h"

#include <wx/button.h>
#include <wx/arrstr.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <algorithm>

#include "edid/edid_files.h"
#include "edid/edid_input_bytes.h"
#include "edid/edid_mend.h"
#include "edid/report/edid_diff.h"
#include "edid/report/edid_report_text.h"
#include "gui/edid_build_dlg.h"
#include "gui/message_owner.h"
#include "gui/template_dialog.h"
#include "platform/utf8_path.h"

namespace cv1::gui {

const wxColour EdidDetailsDlg::FailureColour(176, 0, 0);
const wxColour EdidDetailsDlg::WarningColour(160, 96, 0);
const wxColour EdidDetailsDlg::SoundColour(0, 112, 0);

namespace {

// The editor's font size, so that both windows read alike.
constexpr int FontPoints = 9;
// Client size in dialog units of that font: wider than the editor, for the
// timing lines, and as tall.
constexpr int WidthDu = 380;
constexpr int HeightDu = 299;

// Marks a tree item as the continuation of the line before it.
class Continuation final : public wxTreeItemData {};

bool IsContinuation(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    return dynamic_cast<Continuation*>(tree.GetItemData(item)) != nullptr;
}

// A report's or a comparison's bytes, whatever their form: hex text from the
// editor or a file, raw bytes from a file or the converter.
std::vector<std::uint8_t> bytesOf(std::span<const std::uint8_t> input) { return edid::EdidBytesFromInput(input); }

}  // namespace

EdidDetailsDlg::EdidDetailsDlg(wxWindow* parent, Operator& op, StoredEdidReader readStored)
    : op_(op), readStored_(std::move(readStored)) {
    Create(parent, wxID_ANY, "EDID details", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(FontPoints);
    SetFont(font);

    source_ = new wxStaticText(this, wxID_ANY, "");
    tree_ = new wxTreeCtrl(this, EdidDetailsId::Tree, wxDefaultPosition, wxDefaultSize,
                           wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_SINGLE);
    summary_ = new wxStaticText(this, wxID_ANY, "Compare with a second EDID: a file, or the one the converter keeps.");
    comparison_ = new wxListCtrl(this, EdidDetailsId::Comparison, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_SINGLE_SEL);
    comparison_->AppendColumn("Field");
    comparison_->AppendColumn("This EDID");
    comparison_->AppendColumn("Other EDID");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, EdidDetailsId::CompareFile, "Compare with file..."), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, EdidDetailsId::CompareStored, "Compare with converter's EDID"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, EdidDetailsId::Mend, "Mend"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, EdidDetailsId::Build, "Build..."), 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, EdidDetailsId::Close, "Close"));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(source_, 0, wxEXPAND | wxALL, 6);
    tree_->SetMinSize(ConvertDialogToPixels(wxSize(WidthDu - 10, 150)));
    comparison_->SetMinSize(ConvertDialogToPixels(wxSize(WidthDu - 10, 70)));
    column->Add(tree_, 2, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(summary_, 0, wxEXPAND | wxALL, 6);
    column->Add(comparison_, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(column);
    SetClientSize(ConvertDialogToPixels(wxSize(WidthDu, HeightDu)));
    Layout();
    columnWidth_ = ConvertDialogToPixels(wxSize(WidthDu, 0)).x / 3 - 8;
    for (int c = 0; c < 3; ++c) comparison_->SetColumnWidth(c, columnWidth_);

    Bind(wxEVT_BUTTON, &EdidDetailsDlg::OnCompareFile, this, EdidDetailsId::CompareFile);
    Bind(wxEVT_BUTTON, &EdidDetailsDlg::OnCompareStored, this, EdidDetailsId::CompareStored);
    Bind(wxEVT_BUTTON, &EdidDetailsDlg::OnClose, this, EdidDetailsId::Close);
    Bind(wxEVT_BUTTON, &EdidDetailsDlg::OnMend, this, EdidDetailsId::Mend);
    Bind(wxEVT_BUTTON, &EdidDetailsDlg::OnBuild, this, EdidDetailsId::Build);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
}

std::vector<wxString> WrapAtBlanks(const wxString& text, int width, const std::function<int(const wxString&)>& measure) {
    std::vector<wxString> pieces;
    wxString piece;
    bool first = true;
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        const wxString longer = piece + " " + word;
        if (first) {
            piece = word;
            first = false;
        } else if (measure(longer) > width) {
            pieces.push_back(piece);
            piece = word;
        } else {
            piece = longer;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

bool EdidDetailsDlg::Show(bool show) {
    if (show && !placed_ && GetParent() != nullptr) {
        placed_ = true;
        const wxRect parent = GetParent()->GetScreenRect();
        const wxRect screen = wxDisplay(GetParent()).GetClientArea();
        const wxSize size = GetSize();
        wxPoint at(parent.GetRight() + 1, parent.y);
        if (at.x + size.x > screen.GetRight() + 1) at.x = parent.x - size.x;
        if (at.x < screen.x) {
            CentreOnParent();
        } else {
            at.y = std::clamp(at.y, screen.y, std::max(screen.y, screen.GetBottom() + 1 - size.y));
            Move(at);
        }
    }
    return wxDialog::Show(show);
}

wxTreeItemId EdidDetailsDlg::AppendLine(const wxTreeItemId& parent, const std::string& text, const wxColour& colour,
                                        bool bold) {
    // Room for the text beside the indents of its depth and the buttons.
    int depth = 0;
    for (wxTreeItemId up = parent; up.IsOk() && up != tree_->GetRootItem(); up = tree_->GetItemParent(up)) ++depth;
    const int width = tree_->GetClientSize().x - static_cast<int>(tree_->GetIndent()) * (depth + 2);
    // Measured in the font the line is drawn in: bold is wider.
    const wxFont font = bold ? tree_->GetFont().Bold() : tree_->GetFont();
    const std::vector<wxString> pieces = WrapAtBlanks(Utf8(text), width, [this, &font](const wxString& piece) {
        int width = 0;
        int height = 0;
        tree_->GetTextExtent(piece, &width, &height, nullptr, nullptr, &font);
        return width;
    });
    wxTreeItemId first;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const wxTreeItemId item = tree_->AppendItem(parent, pieces[i], -1, -1, i == 0 ? nullptr : new Continuation);
        if (colour.IsOk()) tree_->SetItemTextColour(item, colour);
        if (bold) tree_->SetItemBold(item);
        if (i == 0) first = item;
    }
    return first;
}

wxString EdidDetailsDlg::WholeLine(const wxTreeItemId& item) const {
    wxString line = tree_->GetItemText(item);
    for (wxTreeItemId next = tree_->GetNextSibling(item); next.IsOk() && IsContinuation(*tree_, next);
         next = tree_->GetNextSibling(next))
        line += " " + tree_->GetItemText(next);
    return line;
}

void EdidDetailsDlg::ShowEdid(std::span<const std::uint8_t> bytes, const std::string& source) {
    comparison_->DeleteAllItems();
    summary_->SetLabel("Compare with a second EDID: a file, or the one the converter keeps.");
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot("EDID");
    const std::vector<std::uint8_t> edidBytes = bytesOf(bytes);
    shown_ = edidBytes;
    try {
        report_ = edid::BuildEdidReport(edidBytes);
    } catch (const edid::NotAnEdid& error) {
        report_.reset();
        source_->SetLabel(Utf8(source));
        AppendLine(root, error.what(), FailureColour);
        return;
    }
    const std::size_t failures = report_->count(edid::FindingLevel::Failure);
    const std::size_t warnings = report_->count(edid::FindingLevel::Warning);
    source_->SetLabel(Utf8(source + ": " + std::to_string(failures) + (failures == 1 ? " failure, " : " failures, ") +
                           std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings")));
    source_->SetForegroundColour(report_->hasFailures() ? FailureColour
                                 : report_->findings.empty() ? SoundColour
                                                             : WarningColour);

    // The findings and the verdict first, where the operator looks first;
    // then the sections in the report's order.
    std::vector<edid::ReportLine> lines = edid::EdidReportLines(*report_);
    const auto findings = std::find_if(lines.begin(), lines.end(), [](const edid::ReportLine& line) {
        return line.kind == edid::ReportLineKind::Heading && line.text == "Findings";
    });
    std::rotate(lines.begin(), findings, lines.end());

    wxTreeItemId section = root;
    wxTreeItemId timing = root;
    for (const edid::ReportLine& line : lines) {
        switch (line.kind) {
        case edid::ReportLineKind::Heading:
            section = tree_->AppendItem(root, Utf8(line.text));
            tree_->SetItemBold(section);
            break;
        case edid::ReportLineKind::Detail:
            AppendLine(timing, line.text);
            break;
        case edid::ReportLineKind::Timing:
            timing = AppendLine(section, line.text);
            break;
        case edid::ReportLineKind::Failure:
            AppendLine(section, line.text, FailureColour);
            break;
        case edid::ReportLineKind::Warning:
            AppendLine(section, line.text, WarningColour);
            break;
        case edid::ReportLineKind::Verdict: {
            AppendLine(root, "Verdict: " + line.text, source_->GetForegroundColour(), true);
            break;
        }
        default:
            AppendLine(section, line.text);
            break;
        }
    }
    // Sections open; the porches under each timing stay folded.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree_->GetFirstChild(root, cookie); item.IsOk(); item = tree_->GetNextChild(root, cookie)) {
        tree_->Expand(item);
    }
    wxTreeItemIdValue first;
    const wxTreeItemId top = tree_->GetFirstChild(root, first);
    if (top.IsOk()) tree_->ScrollTo(top);
}

void EdidDetailsDlg::CompareWith(std::span<const std::uint8_t> other, const std::string& source) {
    comparison_->DeleteAllItems();
    if (!report_) {
        summary_->SetLabel("This EDID could not be decoded, so there is nothing to compare.");
        return;
    }
    const std::vector<std::uint8_t> otherBytes = bytesOf(other);
    edid::EdidReport otherReport;
    try {
        otherReport = edid::BuildEdidReport(otherBytes);
    } catch (const edid::NotAnEdid& error) {
        summary_->SetLabel(Utf8(source + ": " + error.what()));
        return;
    }
    // The bytes as well as the fields: a change in a part the report does
    // not decode leaves every field the same.
    const std::vector<edid::EdidDifference> fields = edid::DiffEdidReports(*report_, otherReport);
    const std::vector<edid::EdidDifference> bytes = edid::DiffEdidBytes(shown_, otherBytes);
    std::vector<edid::EdidDifference> differences = fields;
    differences.insert(differences.end(), bytes.begin(), bytes.end());
    for (const edid::EdidDifference& d : differences) {
        const long row = comparison_->InsertItem(comparison_->GetItemCount(), Utf8(d.path));
        comparison_->SetItem(row, 1, Utf8(d.a));
        comparison_->SetItem(row, 2, Utf8(d.b));
    }
    // Each column as wide as its longest value or its heading; the list
    // scrolls sideways rather than cutting a path or a value.
    for (int c = 0; c < comparison_->GetColumnCount(); ++c) {
        comparison_->SetColumnWidth(c, wxLIST_AUTOSIZE);
        const int content = comparison_->GetColumnWidth(c);
        comparison_->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
        comparison_->SetColumnWidth(c, std::max({content, comparison_->GetColumnWidth(c), columnWidth_}));
    }
    const std::string count =
        differences.empty()
            ? std::string("the same byte for byte")
            : std::to_string(fields.size()) + (fields.size() == 1 ? " field differs" : " fields differ") + " and " +
                  std::to_string(bytes.size()) + (bytes.size() == 1 ? " run of bytes" : " runs of bytes");
    summary_->SetLabel(Utf8("Compared with " + source + ": " + count + " (serial number and manufacture week left out)."));
}

void EdidDetailsDlg::OnCompareFile(wxCommandEvent&) {
    MessageOwnerScope owner(op_, this);
    const std::optional<std::string> chosen =
        op_.chooseFileToOpen(FileRequest{{}, std::string(edid::EdidFileFilter), {}, {}});
    if (!chosen) return;
    try {
        const std::vector<std::uint8_t> file = edid::ReadEdidFile(platform::pathFromUtf8(*chosen));
        CompareWith(file, *chosen);
    } catch (const edid::EdidFileError& error) {
        op_.showMessage(Message{error.boxText(), error.caption(), MessageButtons::Ok, MessageIcon::None});
    }
}

void EdidDetailsDlg::OnCompareStored(wxCommandEvent&) {
    if (!readStored_) return;
    MessageOwnerScope owner(op_, this);
    const std::optional<std::vector<std::uint8_t>> stored = readStored_();
    if (stored) CompareWith(*stored, "the converter's EDID");
}

void EdidDetailsDlg::OnClose(wxCommandEvent&) { Hide(); }

// The mend's changes are told; a sound result goes into the editor and is
// shown here.
void EdidDetailsDlg::OnMend(wxCommandEvent&) {
    MessageOwnerScope owner(op_, this);
    edid::MendedEdid mended;
    try {
        mended = edid::MendEdid(shown_);
    } catch (const edid::NotAnEdid& error) {
        op_.showMessage(Message{error.what(), "Mend", MessageButtons::Ok, MessageIcon::Error});
        return;
    }
    const std::string text = edid::MendSummary(mended);
    if (!mended.sound() || mended.steps.empty()) {
        op_.showMessage(Message{text, "Mend", MessageButtons::Ok, mended.sound() ? MessageIcon::None : MessageIcon::Error});
        return;
    }
    if (takeEdid_) takeEdid_(mended.bytes);
    ShowEdid(mended.bytes, "The mended EDID");
    op_.showMessage(Message{text + (takeEdid_ ? "\n\nThe mended EDID is in the editor; \"EDID Write\" writes it." : ""),
                            "Mend", MessageButtons::Ok, MessageIcon::None});
}

void EdidDetailsDlg::OnBuild(wxCommandEvent&) {
    if (build_ == nullptr) {
        build_ = new EdidBuildDlg(this, op_, [this](std::span<const std::uint8_t> bytes) {
            if (takeEdid_) takeEdid_(bytes);
            ShowEdid(bytes, "The built EDID");
        });
    }
    build_->Show();
    build_->Raise();
}

std::vector<std::string> EdidDetailsDlg::TreeLines() const {
    std::vector<std::string> lines;
    const std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int depth) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree_->GetFirstChild(parent, cookie); item.IsOk();
             item = tree_->GetNextChild(parent, cookie)) {
            if (IsContinuation(*tree_, item)) continue;
            lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + WholeLine(item).utf8_string());
            walk(item, depth + 1);
        }
    };
    if (tree_->GetRootItem().IsOk()) walk(tree_->GetRootItem(), 0);
    return lines;
}

std::vector<std::string> EdidDetailsDlg::ComparisonRows() const {
    std::vector<std::string> rows;
    for (long row = 0; row < comparison_->GetItemCount(); ++row) {
        rows.push_back(comparison_->GetItemText(row, 0).utf8_string() + " | " +
                       comparison_->GetItemText(row, 1).utf8_string() + " | " +
                       comparison_->GetItemText(row, 2).utf8_string());
    }
    return rows;
}

std::string EdidDetailsDlg::ComparisonSummary() const { return summary_->GetLabel().utf8_string(); }

wxColour EdidDetailsDlg::LineColour(const std::string& text) const {
    const std::function<wxTreeItemId(const wxTreeItemId&)> find = [&](const wxTreeItemId& parent) -> wxTreeItemId {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree_->GetFirstChild(parent, cookie); item.IsOk();
             item = tree_->GetNextChild(parent, cookie)) {
            if (!IsContinuation(*tree_, item) && WholeLine(item).utf8_string() == text) return item;
            if (const wxTreeItemId inner = find(item); inner.IsOk()) return inner;
        }
        return {};
    };
    const wxTreeItemId item = tree_->GetRootItem().IsOk() ? find(tree_->GetRootItem()) : wxTreeItemId();
    return item.IsOk() ? tree_->GetItemTextColour(item) : wxNullColour;
}

}  // namespace cv1::gui
