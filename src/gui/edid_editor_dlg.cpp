#include "gui/edid_editor_dlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "edid/edid_fields.h"
#include "edid/edid_files.h"
#include "edid/edid_text.h"
#include "gui/message_owner.h"
#include "platform/utf8_path.h"
#include "resources/edid_editor_ids.h"

namespace cv1::gui {

using namespace resources;

wxBEGIN_EVENT_TABLE(CAboutDlg, TemplateDialog)
    EVT_BUTTON(EdidEditorId::Save, CAboutDlg::OnSave)
    EVT_BUTTON(EdidEditorId::Refresh, CAboutDlg::OnRefresh)
    EVT_BUTTON(EdidEditorId::EdidWrite, CAboutDlg::OnEdidWrite)
    EVT_BUTTON(EdidEditorId::Details, CAboutDlg::OnDetails)
    EVT_CHECKBOX(EdidEditorId::HexPrefix, CAboutDlg::OnHexPrefix)
    EVT_CHECKBOX(EdidEditorId::DivCheck, CAboutDlg::OnDiv)
wxEND_EVENT_TABLE()

namespace {

// The boxes of the field record, in one place for reading and writing.
struct FieldBox {
    int id;
    std::string edid::EdidFieldTexts::*text;
};
constexpr FieldBox FieldBoxes[] = {
    {EdidEditorId::PixelClockBox, &edid::EdidFieldTexts::PixelClock},
    {EdidEditorId::RefreshBox, &edid::EdidFieldTexts::Refresh},
    {EdidEditorId::HTotalBox, &edid::EdidFieldTexts::HTotal},
    {EdidEditorId::HActiveBox, &edid::EdidFieldTexts::HActive},
    {EdidEditorId::HBlankBox, &edid::EdidFieldTexts::HBlank},
    {EdidEditorId::HFrontBox, &edid::EdidFieldTexts::HFront},
    {EdidEditorId::HSyncBox, &edid::EdidFieldTexts::HSync},
    {EdidEditorId::VTotalBox, &edid::EdidFieldTexts::VTotal},
    {EdidEditorId::VActiveBox, &edid::EdidFieldTexts::VActive},
    {EdidEditorId::VBlankBox, &edid::EdidFieldTexts::VBlank},
    {EdidEditorId::VFrontBox, &edid::EdidFieldTexts::VFront},
    {EdidEditorId::VSyncBox, &edid::EdidFieldTexts::VSync},
    {EdidEditorId::NameBox, &edid::EdidFieldTexts::Name},
};

struct FieldList {
    int id;
    std::int32_t edid::EdidFieldTexts::*selection;
};
constexpr FieldList FieldLists[] = {
    {EdidEditorId::VersionList, &edid::EdidFieldTexts::VersionIndex},
    {EdidEditorId::ColorDepthList, &edid::EdidFieldTexts::ColorDepthIndex},
    {EdidEditorId::InterfaceList, &edid::EdidFieldTexts::InterfaceIndex},
    {EdidEditorId::ColorFormatList, &edid::EdidFieldTexts::ColorFormatIndex},
};

// The hex text goes in and out one byte per character, as files hold it.
wxString FromBytes(const std::string& bytes) { return wxString(bytes.data(), wxConvISO8859_1, bytes.size()); }

std::string ToBytes(const wxString& text) {
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text) bytes += static_cast<char>(c.GetValue() & 0xFF);
    return bytes;
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent, AppState& state, Operator& op, CAboutDlg* home)
    : state_(state), op_(op), home_(home) {
    CreateFromTemplate(parent, resources::EdidEditorTemplate());
    // GTK knows an edit box's frame only once the window is up, so the boxes
    // are fitted again then.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown()) FitFieldBoxes();
        event.Skip();
    });
}

void CAboutDlg::FitFieldBoxes() {
    for (const FieldBox& box : FieldBoxes) FitEditToText(box.id);
}

void CAboutDlg::FillLists() {
    // The lists' positions are the field codes the EDID coding uses, so they
    // are filled from the same tables.
    auto fill = [this](int id, const auto& entries, int selection) {
        auto* list = control<wxChoice>(id);
        list->Clear();
        for (std::string_view entry : entries) list->Append(Utf8(std::string(entry)));
        list->SetSelection(selection);
    };
    fill(EdidEditorId::VersionList, edid::EdidVersionItems, 0);
    fill(EdidEditorId::ColorDepthList, edid::ColorDepthItems, 0);
    fill(EdidEditorId::InterfaceList, edid::InterfaceItems, 0);
    // The colour format list starts with no entry shown.
    fill(EdidEditorId::ColorFormatList, edid::ColorFormatItems, wxNOT_FOUND);
}

// A multi-line text control on Windows hands its line ends back as "\n"
// alone; the editor's text keeps its "\r\n" on every system, so a saved text
// file is the same wherever it was saved.
std::string CAboutDlg::Text() const {
    const std::string shown = ToBytes(control<wxTextCtrl>(EdidEditorId::Text)->GetValue());
    std::string text;
    text.reserve(shown.size() + shown.size() / 16);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\n' && (i == 0 || shown[i - 1] != '\r')) text += '\r';
        text += shown[i];
    }
    return text;
}

edid::EdidEditorView CAboutDlg::View() const {
    edid::EdidEditorView view;
    view.text = Text();
    for (const FieldBox& box : FieldBoxes) view.fields.*box.text = control<wxTextCtrl>(box.id)->GetValue().utf8_string();
    for (const FieldList& list : FieldLists) view.fields.*list.selection = control<wxChoice>(list.id)->GetSelection();
    view.fields.Srgb = control<wxCheckBox>(EdidEditorId::SrgbCheck)->GetValue();
    view.hexPrefix = control<wxCheckBox>(EdidEditorId::HexPrefix)->GetValue();
    view.div = control<wxCheckBox>(EdidEditorId::DivCheck)->GetValue();
    return view;
}

void CAboutDlg::PutFields(const edid::EdidFieldTexts& fields) {
    // ChangeValue and SetValue raise no events, so nothing here runs a command.
    for (const FieldBox& box : FieldBoxes) control<wxTextCtrl>(box.id)->ChangeValue(Utf8(fields.*box.text));
    FitFieldBoxes();
    for (const FieldList& list : FieldLists) {
        auto* choice = control<wxChoice>(list.id);
        const std::int32_t index = fields.*list.selection;
        choice->SetSelection(index >= 0 && static_cast<unsigned>(index) < choice->GetCount() ? index : wxNOT_FOUND);
    }
    control<wxCheckBox>(EdidEditorId::SrgbCheck)->SetValue(fields.Srgb);
}

void CAboutDlg::PutTextAndShow(const std::string& text) {
    control<wxTextCtrl>(EdidEditorId::Text)->ChangeValue(FromBytes(text));
    Show();
    Raise();
}

void CAboutDlg::Present(const edid::EdidEditorView& view, bool withChecks) {
    if (withChecks) {
        control<wxCheckBox>(EdidEditorId::HexPrefix)->SetValue(view.hexPrefix);
        SetDiv(view.div);
    }
    PutFields(view.fields);
    PutTextAndShow(view.text);
}

void CAboutDlg::ShowEdidText(std::span<const std::uint8_t> bytes) {
    PutTextAndShow(edid::ShowEdidText(bytes, control<wxCheckBox>(EdidEditorId::HexPrefix)->GetValue()));
}

void CAboutDlg::ShowEdidInEditor(std::span<const std::uint8_t> image) {
    state_.EditorFields = edid::DecodeEdidFields(image);
    PutFields(edid::ShowEdidFields(state_.EditorFields));
}

void CAboutDlg::SetDiv(bool checked) { control<wxCheckBox>(EdidEditorId::DivCheck)->SetValue(checked); }

template <typename Command>
void CAboutDlg::Run(Command command) {
    MessageOwnerScope owner(op_, this);
    try {
        command();
        // The modeless editor came to the front with what the command showed;
        // a modal instance stays in front of it, since only it takes input
        // while it runs.
        if (home_ != nullptr) Raise();
    } catch (const edid::EdidFileError& error) {
        op_.showMessage(Message{error.boxText(), error.caption(), MessageButtons::Ok, MessageIcon::None});
    } catch (const edid::EditorRefusal& error) {
        op_.showMessage(Message{error.what(), {}, MessageButtons::Ok, MessageIcon::Warning});
    }
}

void CAboutDlg::OnRefresh(wxCommandEvent&) {
    Run([this] {
        edid::EdidEditorView view = home().View();
        edid::RefreshEditor(view, state_.EditorFields);
        home().Present(view, false);
    });
}

void CAboutDlg::OnHexPrefix(wxCommandEvent&) {
    Run([this] {
        edid::EdidEditorView view = home().View();
        edid::ReformatEditorText(view);
        home().Present(view, false);
    });
}

void CAboutDlg::OnDiv(wxCommandEvent&) {
    auto* box = control<wxCheckBox>(EdidEditorId::DivCheck);
    const bool checked = box->GetValue();
    Run([&] {
        edid::EdidEditorView view = home().View();
        edid::EdidWorkState work = state_.edidWork();
        try {
            edid::ApplyDiv(view, work, checked);
        } catch (const edid::EditorRefusal&) {
            // Refused, nothing changed: the box goes back to what it showed.
            box->SetValue(!checked);
            throw;
        }
        home().Present(view, false);
    });
}

void CAboutDlg::OnSave(wxCommandEvent&) {
    Run([this] {
        const std::optional<ChosenFile> chosen =
            op_.chooseFileToSave(FileRequest{{}, std::string(edid::EdidFileFilter), {}, {}});
        if (!chosen) return;
        const std::string path =
            edid::CompleteSaveFileName(chosen->path, chosen->filterIndex == edid::EdidBinaryFilterIndex);
        edid::WriteEdidFile(platform::pathFromUtf8(path), edid::EdidSaveBytes(home().Text(), path));
    });
}

// The transfer reads the modeless editor's text and hides it; a refusal is
// told in a box of the instance clicked.
void CAboutDlg::OnEdidWrite(wxCommandEvent&) {
    MessageOwnerScope owner(op_, this);
    if (home().edidWriteAction_) home().edidWriteAction_();
}

}  // namespace cv1::gui

namespace cv1::gui {

// The report of the EDID the text holds, in this instance's details window;
// it compares with the converter's EDID through the modeless editor's reader.
void CAboutDlg::OnDetails(wxCommandEvent&) {
    if (details_ == nullptr) {
        details_ = new EdidDetailsDlg(this, op_, [this]() -> std::optional<std::vector<std::uint8_t>> {
            if (!home().storedEdidReader_) return std::nullopt;
            return home().storedEdidReader_();
        });
        // A mended or built EDID goes into the editor's text, for "EDID Write".
        details_->SetEdidTaker([this](std::span<const std::uint8_t> bytes) { home().ShowEdidText(bytes); });
    }
    const std::string text = home().Text();
    details_->ShowEdid(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "The editor's EDID");
    details_->Show();
    details_->Raise();
}

}  // namespace cv1::gui
