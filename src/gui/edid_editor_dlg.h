#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "edid/edid_editor.h"
#include "gui/app_state.h"
#include "gui/edid_details_dlg.h"
#include "gui/template_dialog.h"
#include "operator/operator.h"

namespace cv1::gui {

// The EDID editor (resource 100, caption "EDID"). The main window keeps one
// hidden, modeless instance that shows the working EDID; its system-menu item
// opens a second, modal instance with nothing filled in. Both work on the
// modeless editor's text and fields and on the shared EDIDs of `state`; only
// the "DIV" box read and the message boxes shown are those of the instance
// clicked.
class CAboutDlg final : public TemplateDialog {
public:
    // `home` is the modeless editor, for a second instance; none for the
    // modeless one itself.
    CAboutDlg(wxWindow* parent, AppState& state, Operator& op, CAboutDlg* home = nullptr);

    // Fills the four header lists with their choices; the main window does
    // this once, for its own instance, at start-up.
    void FillLists();

    // Entry points for the windows that bring an EDID in (import, study,
    // read-back, "Advanced"), on the modeless editor:
    // The bytes as hex text in the form "0x" selects, the editor shown and
    // brought to the front.
    void ShowEdidText(std::span<const std::uint8_t> bytes);
    // The image (at least 256 bytes) decoded into the shared fields and shown.
    void ShowEdidInEditor(std::span<const std::uint8_t> image);
    // Sets "DIV" without acting on it; only the operator's click acts.
    void SetDiv(bool checked);

    // What the controls hold, and the same written back: text and fields,
    // and the check boxes too when `withChecks`. Writing shows the editor and
    // brings it to the front. Setting a control never runs a command.
    edid::EdidEditorView View() const;
    void Present(const edid::EdidEditorView& view, bool withChecks);
    // The hex text, one byte per character, as Save and EDID Write take it.
    std::string Text() const;
    // What "EDID Write" does; the main window supplies it, since the
    // transfer runs on its operation runner. A second instance uses the one
    // of the modeless editor.
    void SetEdidWriteAction(std::function<void()> action) { edidWriteAction_ = std::move(action); }
    // How "EDID details" reads the converter's EDID to compare with; the
    // main window supplies it, as it does the write.
    void SetStoredEdidReader(EdidDetailsDlg::StoredEdidReader reader) { storedEdidReader_ = std::move(reader); }
    // The "EDID details" window of this instance, once "Details..." opened it.
    EdidDetailsDlg* details() const { return details_; }

private:
    void PutFields(const edid::EdidFieldTexts& fields);
    // Every field box as wide as its text needs, at least its template box.
    void FitFieldBoxes();
    void PutTextAndShow(const std::string& text);
    // The editor whose controls the commands read and write.
    CAboutDlg& home() { return home_ != nullptr ? *home_ : *this; }
    // Runs a command; a refusal is told in a box of this instance.
    template <typename Command>
    void Run(Command command);

    void OnRefresh(wxCommandEvent& event);
    void OnHexPrefix(wxCommandEvent& event);
    void OnDiv(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnEdidWrite(wxCommandEvent& event);
    void OnDetails(wxCommandEvent& event);

    AppState& state_;
    Operator& op_;
    CAboutDlg* home_;
    std::function<void()> edidWriteAction_;
    EdidDetailsDlg::StoredEdidReader storedEdidReader_;
    EdidDetailsDlg* details_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace cv1::gui
