#pragma once

#include <wx/string.h>
#include <wx/window.h>

#include "operator/operator.h"

namespace cv1::gui {

// The operator seam as real message boxes and file choosers, owned by a
// window. A chooser opens in the folder of the file chosen last, at first in
// the working folder, and carries a title even where the request brings
// none. GUI thread only; workers reach it through the operation runner.
class WxOperator final : public Operator {
public:
    // `programName` is the title of boxes that bring none of their own.
    explicit WxOperator(wxString programName, wxWindow* owner = nullptr);

    void setOwner(wxWindow* owner) { owner_ = owner; }
    wxWindow* owner() const { return owner_; }

    Answer showMessage(const Message& message) override;
    std::optional<std::string> chooseFileToOpen(const FileRequest& request) override;
    std::optional<ChosenFile> chooseFileToSave(const FileRequest& request) override;

private:
    std::optional<ChosenFile> choose(const FileRequest& request, long style);

    wxString programName_;
    wxWindow* owner_;
    // Where the last file was chosen; the next chooser opens there.
    wxString lastFolder_;
};

// The wildcard wx expects from a filter written "a|*.a|b|*.b||".
wxString WildcardOf(const std::string& filter);

}  // namespace cv1::gui
