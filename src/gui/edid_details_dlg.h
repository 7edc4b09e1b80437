#pragma once

#include <wx/dialog.h>
#include <wx/treebase.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "edid/report/edid_report.h"
#include "operator/operator.h"

class wxListCtrl;
class wxTreeCtrl;
class wxStaticText;
class wxTreeItemId;

namespace cv1::gui {
class EdidBuildDlg;
}

namespace cv1::gui {

// "EDID details": the whole report of the editor's EDID as a tree of
// sections, the findings in a colour by level, and a comparison with a
// second EDID (a file, or the one the converter keeps) field by field and byte by byte.
// The editor keeps one, modeless, and shows its current EDID in it.
class EdidDetailsDlg final : public wxDialog {
public:
    // Reads the EDID the converter keeps; nothing when the read failed (the
    // reader has told the operator why).
    using StoredEdidReader = std::function<std::optional<std::vector<std::uint8_t>>()>;

    EdidDetailsDlg(wxWindow* parent, Operator& op, StoredEdidReader readStored);

    // Where a mended or built EDID goes: the editor, from where "EDID Write"
    // writes it. Without one, Mend and Build only show what they would do.
    using EdidTaker = std::function<void(std::span<const std::uint8_t>)>;
    void SetEdidTaker(EdidTaker taker) { takeEdid_ = std::move(taker); }
    // The EDID the window shows, as bytes; empty when it holds none.
    const std::vector<std::uint8_t>& ShownBytes() const { return shown_; }
    // The Build window, once "Build..." opened it.
    EdidBuildDlg* buildWindow() const { return build_; }

    // The report of `bytes` (from `source`, named in the title line); an
    // earlier comparison is cleared.
    void ShowEdid(std::span<const std::uint8_t> bytes, const std::string& source);
    // The comparison of the shown EDID with `other`.
    void CompareWith(std::span<const std::uint8_t> other, const std::string& source);

    // What the window shows, for the tests: the tree's lines in order (the
    // sections unindented, their lines after two blanks), the comparison's
    // rows as "path | this | other", and the line above the comparison.
    std::vector<std::string> TreeLines() const;
    std::vector<std::string> ComparisonRows() const;
    std::string ComparisonSummary() const;
    // The colour a tree line is drawn in (the findings' levels).
    wxColour LineColour(const std::string& text) const;

    // Opens beside the editor the first time, where the screen has room,
    // else over it; later showings keep where the operator moved it.
    bool Show(bool show = true) override;

    static const wxColour FailureColour;
    static const wxColour WarningColour;
    static const wxColour SoundColour;

private:
    // A line as items of the tree: a line wider than the tree is broken at
    // blanks into pieces that fit, the pieces after the first marked as its
    // continuation. The first piece's item is returned.
    wxTreeItemId AppendLine(const wxTreeItemId& parent, const std::string& text, const wxColour& colour = wxNullColour,
                            bool bold = false);
    // An item's whole line: its text and that of its continuations.
    wxString WholeLine(const wxTreeItemId& item) const;

    void OnCompareFile(wxCommandEvent& event);
    void OnCompareStored(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnMend(wxCommandEvent& event);
    void OnBuild(wxCommandEvent& event);

    Operator& op_;
    StoredEdidReader readStored_;
    EdidTaker takeEdid_;
    EdidBuildDlg* build_ = nullptr;
    std::vector<std::uint8_t> shown_;
    std::optional<edid::EdidReport> report_;
    wxStaticText* source_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxStaticText* summary_ = nullptr;
    wxListCtrl* comparison_ = nullptr;
    bool placed_ = false;
    // The comparison's columns are at least this wide.
    int columnWidth_ = 0;
};

// `text` broken at blanks into pieces no wider than `width` by `measure`; a
// word wider than that on its own stays whole. Joined with single blanks the
// pieces give the text again.
std::vector<wxString> WrapAtBlanks(const wxString& text, int width, const std::function<int(const wxString&)>& measure);

// Ids of the window's buttons, for the tests.
namespace EdidDetailsId {
enum : int {
    CompareFile = 1101,
    CompareStored = 1102,
    Close = 1103,
    Tree = 1104,
    Comparison = 1105,
    Mend = 1106,
    Build = 1107,
};
}  // namespace EdidDetailsId

}  // namespace cv1::gui
