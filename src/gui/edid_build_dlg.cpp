#include "gui/edid_build_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sstream>

#include "edid/edid_build.h"
#include "gui/advice_words.h"
#include "gui/message_owner.h"
#include "vocabulary/input_error.h"

namespace cv1::gui {

namespace {

// The size of the details window's font, which opens this one.
constexpr int BuildFontPoints = 9;
constexpr int BitChoices[] = {0, 6, 8, 10, 12};

std::string BoxText(const wxTextCtrl* box) { return box->GetValue().utf8_string(); }

}  // namespace

EdidBuildDlg::EdidBuildDlg(wxWindow* parent, Operator& op, EdidTaker take) : op_(op), take_(std::move(take)) {
    Create(parent, wxID_ANY, "EDID build", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(BuildFontPoints);
    SetFont(font);

    timings_ = new wxTextCtrl(this, EdidBuildId::Timings, "1920x1080@60", wxDefaultPosition,
                              ConvertDialogToPixels(wxSize(150, 40)), wxTE_MULTILINE);
    name_ = new wxTextCtrl(this, EdidBuildId::Name, "");
    serial_ = new wxTextCtrl(this, EdidBuildId::Serial, "");
    size_ = new wxTextCtrl(this, EdidBuildId::Size, "");
    name_->SetMaxLength(13);
    serial_->SetMaxLength(13);
    interface_ = new wxChoice(this, EdidBuildId::Interface);
    interface_->Append("DisplayPort");
    interface_->Append("HDMI");
    interface_->SetSelection(0);
    bits_ = new wxChoice(this, EdidBuildId::Bits);
    bits_->Append("8 (10 with HDR)");
    for (const char* b : {"6", "8", "10", "12"}) bits_->Append(b);
    bits_->SetSelection(0);
    model_ = new wxChoice(this, EdidBuildId::Model);
    model_->Append(modelName(Model::Emulator));
    model_->Append(modelName(Model::Split));
    model_->SetSelection(0);
    rgbOnly_ = new wxCheckBox(this, EdidBuildId::RgbOnly, "RGB only");
    audio_ = new wxCheckBox(this, EdidBuildId::Audio, "Audio");
    hdr_ = new wxCheckBox(this, EdidBuildId::Hdr, "HDR");
    result_ = new wxStaticText(this, wxID_ANY, "Timings: WxH@HZ, or with :cvt, :rb, :rb2, :dmt or :vic; the first is "
                                               "the preferred one.");

    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    row("Timings", timings_);
    row("Name", name_);
    row("Serial", serial_);
    row("Size (mm, WxH)", size_);
    row("Interface", interface_);
    row("Bits per colour", bits_);
    row("Model", model_);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* box : {rgbOnly_, audio_, hdr_}) checks->Add(box, 0, wxRIGHT, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, EdidBuildId::Build, "Build"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, EdidBuildId::Close, "Close"));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 6);
    column->Add(checks, 0, wxLEFT | wxRIGHT, 6);
    column->Add(result_, 0, wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
    result_->Wrap(GetClientSize().x - 12);

    Bind(wxEVT_BUTTON, &EdidBuildDlg::OnBuild, this, EdidBuildId::Build);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, EdidBuildId::Close);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    CentreOnParent();
}

std::string EdidBuildDlg::ResultText() const { return result_->GetLabel().utf8_string(); }

void EdidBuildDlg::OnBuild(wxCommandEvent&) {
    MessageOwnerScope owner(op_, this);
    edid::BuiltEdidBlocks built;
    edid::EdidBuildRequest request;
    try {
        std::istringstream lines(BoxText(timings_));
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            while (!line.empty() && line.front() == ' ') line.erase(line.begin());
            if (!line.empty()) request.timings.push_back(edid::ParseTimingWord(line));
        }
        request.name = BoxText(name_);
        request.serial = BoxText(serial_);
        if (!BoxText(size_).empty()) edid::ParseSizeWord(BoxText(size_), request);
        request.videoInterface =
            interface_->GetSelection() == 1 ? edid::VideoInterface::Hdmi : edid::VideoInterface::DisplayPort;
        request.bitsPerColour = BitChoices[bits_->GetSelection() < 0 ? 0 : bits_->GetSelection()];
        request.rgbOnly = rgbOnly_->GetValue();
        request.audio = audio_->GetValue();
        request.hdr = hdr_->GetValue();
        request.model = model_->GetSelection() == 1 ? Model::Split : Model::Emulator;
        built = edid::BuildEdidFromRequest(request);
    } catch (const edid::BuildRefusal& refused) {
        op_.showMessage(Message{Worded(refused), "EDID build", MessageButtons::Ok, MessageIcon::Error});
        return;
    } catch (const InputError& refused) {
        op_.showMessage(Message{refused.what(), "EDID build", MessageButtons::Ok, MessageIcon::Error});
        return;
    }
    std::string text;
    for (const edid::TimingPlacement& p : built.placements) text += edid::PlacementText(p) + "\n";
    text += std::to_string(built.bytes.size()) + " bytes for the " + modelName(request.model) +
            ", now in the editor: \"EDID Write\" writes them.";
    result_->SetLabel(wxString::FromUTF8(text));
    result_->Wrap(GetClientSize().x - 12);
    Layout();
    Fit();
    if (take_) take_(built.bytes);
}

}  // namespace cv1::gui
