#include "gui/wx_operator.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>

#include "gui/template_dialog.h"

namespace cv1::gui {
namespace {

// A box belongs to the window the operator is working in (the USB3.0 window
// stays above the main window, and a box owned by the main window would open
// behind it); without a focused window, to the owner given.
wxWindow* BoxOwner(wxWindow* fallback) {
    wxWindow* focused = wxWindow::FindFocus();
    wxWindow* top = focused != nullptr ? wxGetTopLevelParent(focused) : nullptr;
    return top != nullptr && top->IsShown() ? top : fallback;
}

}  // namespace

WxOperator::WxOperator(wxString programName, wxWindow* owner) : programName_(std::move(programName)), owner_(owner) {}

Answer WxOperator::showMessage(const Message& message) {
    long style = 0;
    switch (message.buttons) {
        case MessageButtons::Ok: style = wxOK; break;
        case MessageButtons::OkCancel: style = wxOK | wxCANCEL; break;
        case MessageButtons::YesNo: style = wxYES_NO; break;
        case MessageButtons::YesNoCancel: style = wxYES_NO | wxCANCEL; break;
    }
    switch (message.icon) {
        case MessageIcon::None: style |= wxICON_NONE; break;
        case MessageIcon::Information: style |= wxICON_INFORMATION; break;
        case MessageIcon::Warning: style |= wxICON_WARNING; break;
        case MessageIcon::Error: style |= wxICON_ERROR; break;
        case MessageIcon::Question: style |= wxICON_QUESTION; break;
    }
    const wxString title = message.title.empty() ? programName_ : Utf8(message.title);
    wxMessageDialog box(BoxOwner(owner_), Utf8(message.text), title, style);
    switch (box.ShowModal()) {
        case wxID_YES: return Answer::Yes;
        case wxID_NO: return Answer::No;
        case wxID_CANCEL: return Answer::Cancel;
        default: return Answer::Ok;
    }
}

wxString WildcardOf(const std::string& filter) {
    std::string trimmed = filter;
    while (!trimmed.empty() && trimmed.back() == '|') trimmed.pop_back();
    return Utf8(trimmed);
}

std::optional<ChosenFile> WxOperator::choose(const FileRequest& request, long style) {
    // Windows' own words for a chooser without a title; an empty one shows
    // an empty title bar.
    const wxString title = !request.title.empty() ? Utf8(request.title) : wxString((style & wxFD_SAVE) ? "Save As" : "Open");
    // Without a folder Windows opens the last one any program used, often the
    // Desktop.
    const wxString folder = lastFolder_.empty() ? wxGetCwd() : lastFolder_;
    wxFileDialog chooser(BoxOwner(owner_), title, folder, Utf8(request.defaultName), WildcardOf(request.filter), style);
    if (chooser.ShowModal() != wxID_OK) return std::nullopt;
    const wxString path = chooser.GetPath();
    if (const wxString chosenFolder = wxFileName(path).GetPath(); !chosenFolder.empty()) lastFolder_ = chosenFolder;
    return ChosenFile{path.utf8_string(), chooser.GetFilterIndex()};
}

std::optional<std::string> WxOperator::chooseFileToOpen(const FileRequest& request) {
    std::optional<ChosenFile> chosen = choose(request, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (!chosen) return std::nullopt;
    return std::move(chosen->path);
}

std::optional<ChosenFile> WxOperator::chooseFileToSave(const FileRequest& request) {
    return choose(request, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

}  // namespace cv1::gui
