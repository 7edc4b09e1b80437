#pragma once

// What the EDID editor window does, without the window: each command takes
// what the window's controls hold, changes it the way the window would show
// it, and changes the shared EDIDs. The window and `cv1 edid` both run these.

#include <cstdint>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vocabulary/model.h"
#include "edid/edid_fields.h"
#include "edid/edid_image.h"

namespace cv1::edid {

// The editor's controls: the hex text, the field boxes with the lists and
// sRGB, and the two check boxes.
struct EdidEditorView {
    std::string text;
    EdidFieldTexts fields;
    bool hexPrefix = false;  // "0x"
    bool div = false;        // "DIV"

    bool operator==(const EdidEditorView&) const = default;
};

// The EDIDs the editor shares with the rest of the program: the working
// image, the snapshot "DIV" starts from and returns to, and the record of
// fields the last decode or Refresh left.
struct EdidWorkState {
    EdidBuffer& EdidImage;
    EdidBuffer& EdidSnapshot;
    EdidFields& Fields;
};

// A command the editor refuses, with the view and the shared EDIDs left as
// they were. The text is for the operator's message box.
class EditorRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes as hex text in the form "0x" selects now.
void ShowTextInEditor(EdidEditorView& view, std::span<const std::uint8_t> bytes);

// Decodes the image into the shared record and shows it in the field boxes.
void ShowEdidInEditor(EdidEditorView& view, EdidFields& shared, std::span<const std::uint8_t> image);

// "Advanced": the working image in the editor, "DIV" checked for "DP Split",
// the snapshot taken. False, with nothing changed, when the image announces
// more extension blocks than it holds.
bool OpenWorkingEdid(EdidEditorView& view, EdidWorkState& work, Model model);

// EDID Import of a file's bytes: the EDID into the working image and the
// snapshot, the editor showing it, "DIV" cleared. Throws EdidFileError, with
// nothing changed, for a file the import rules refuse.
void ImportIntoEditor(EdidEditorView& view, EdidWorkState& work, std::span<const std::uint8_t> fileBytes,
                      std::string_view fileName);

// "Refresh": the typed fields encoded into the EDID the text holds, both shown
// again. The working image and the snapshot are not touched. Throws
// EditorRefusal when the text holds no EDID or more than Refresh works on, or
// the typed timing cannot be encoded.
void RefreshEditor(EdidEditorView& view, EdidFields& shared, std::ostream& diagnostics = std::cout);

// "0x": the text shown again in the form view.hexPrefix now selects.
void ReformatEditorText(EdidEditorView& view);

// "DIV" clicked into state `checked`: checked doubles the typed horizontal
// timing into the working image, unchecked restores the snapshot; the text
// and fields then show the working image. Throws EditorRefusal, with nothing
// changed, when the doubled timing cannot be encoded.
void ApplyDiv(EdidEditorView& view, EdidWorkState& work, bool checked, std::ostream& diagnostics = std::cout);

}  // namespace cv1::edid
