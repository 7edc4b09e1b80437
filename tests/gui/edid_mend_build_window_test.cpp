// Mend and Build in "EDID details": the mended or built EDID goes into the
// editor, and the editor's "EDID Write" writes it into the converter.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "edid/edid_templates.h"
#include "edid/edid_text.h"
#include "edid/report/edid_report.h"
#include "gui/edid_build_dlg.h"
#include "gui/edid_details_dlg.h"
#include "gui_fixture.h"
#include "resources/edid_editor_ids.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace Id = resources::EdidEditorId;

// Both tests run on the "emulator" model and compare the same EDID in three places: the editor's
// text, the details window and the converter's flash.
class EdidMendBuildWindow : public MainWindowFixture {
protected:
    gui::EdidDetailsDlg& openDetails() {
        // The click has to come first: the reference returned is what details() points to once the
        // window is open.
        clickIn(window->editor(), Id::Details);
        return *window->editor().details();
    }

    // Parsed back from the text, so a comparison also covers how the bytes were written into the
    // editor.
    Bytes editorBytes() { return edid::ParseEdidText(window->editor().Text()); }

    // Reads the simulated flash directly, not through an export. 0x70000 is where the emulator
    // model keeps its EDID; the split model's area is at 0x3FC00, so this helper does not fit it.
    Bytes storedEdid(std::size_t count) {
        Bytes bytes;
        for (std::uint32_t i = 0; i < count; ++i) bytes.push_back(sim->converter().flash().read(0x70000 + i));
        return bytes;
    }

    // With no message shown this is empty, so a failed expectation is reported instead of back()
    // being called on an empty list.
    std::string lastMessage() const { return op.messages().empty() ? "" : op.messages().back().message.text; }
};

TEST_F(EdidMendBuildWindow, MendPutsTheMendedEdidIntoTheEditorAndEdidWriteWritesIt) {
    start("emulator");
    // One tick of the monitor connects the converter, which the later "EDID Write" needs.
    tick();
    window->editor().ShowEdidText(edid::EdidTemplate);
    gui::EdidDetailsDlg& details = openDetails();
    // The template must fail the check, or Mend would have nothing to change.
    ASSERT_TRUE(edid::BuildEdidReport(details.ShownBytes()).hasFailures());

    clickIn(details, gui::EdidDetailsId::Mend);
    EXPECT_NE(lastMessage().find("bytes changed; the EDID now passes its check"), std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("byte 20: F6 -> 80"), std::string::npos) << lastMessage();
    const Bytes mended = editorBytes();
    ASSERT_EQ(mended.size(), 256u);
    EXPECT_FALSE(edid::BuildEdidReport(mended).hasFailures());
    // The details window follows the editor, so the second Mend starts from the mended bytes.
    EXPECT_EQ(details.ShownBytes(), mended);

    clickIn(window->editor(), Id::EdidWrite);
    EXPECT_EQ(storedEdid(256), mended);

    // Mended, there is nothing more to mend, and the editor keeps its text.
    clickIn(details, gui::EdidDetailsId::Mend);
    EXPECT_EQ(lastMessage(), "The EDID passes its check; nothing to mend.");
    EXPECT_EQ(editorBytes(), mended);
}

TEST_F(EdidMendBuildWindow, BuildMakesTheEdidOfTheChoicesOrRefusesWithTheReason) {
    start("emulator");
    tick();
    window->editor().ShowEdidText(edid::EdidTemplate);
    gui::EdidDetailsDlg& details = openDetails();
    clickIn(details, gui::EdidDetailsId::Build);
    gui::EdidBuildDlg* build = details.buildWindow();
    ASSERT_NE(build, nullptr);
    EXPECT_TRUE(build->IsShown());

    static_cast<wxTextCtrl*>(build->FindWindow(gui::EdidBuildId::Timings))->SetValue("7680x4320@60:rb2\n1920x1080@60\n");
    static_cast<wxCheckBox*>(build->FindWindow(gui::EdidBuildId::Audio))->SetValue(true);
    // This Build makes the EDID; the button of the same name in the details window only opened
    // this window.
    clickIn(*build, gui::EdidBuildId::Build);
    EXPECT_NE(build->ResultText().find("7680x4320@60:rb2: DisplayID, preferred"), std::string::npos) << build->ResultText();
    const Bytes built = editorBytes();
    // 384 bytes are three blocks of 128, one more than the split model holds, which the refusal
    // below depends on.
    ASSERT_EQ(built.size(), 384u);
    EXPECT_FALSE(edid::BuildEdidReport(built).hasFailures());
    clickIn(window->editor(), Id::EdidWrite);
    EXPECT_EQ(storedEdid(384), built);

    // Three blocks do not fit the "DP Split": refused, and the editor keeps its EDID.
    static_cast<wxChoice*>(build->FindWindow(gui::EdidBuildId::Model))->SetSelection(1);
    // Counted so that the refusal is known to be a new message and not one left from the write.
    const std::size_t shown = op.messages().size();
    clickIn(*build, gui::EdidBuildId::Build);
    ASSERT_EQ(op.messages().size(), shown + 1);
    // What to change is said with the window's own boxes.
    EXPECT_TRUE(lastMessage().starts_with("The DP Split holds 256 bytes of EDID")) << lastMessage();
    EXPECT_TRUE(lastMessage().ends_with("; leave out one of them or choose the DP Emulator model")) << lastMessage();
    EXPECT_EQ(editorBytes(), built);

    static_cast<wxChoice*>(build->FindWindow(gui::EdidBuildId::Interface))->SetSelection(1);
    // Back to the emulator model, so that the size limit no longer applies and the interface is
    // what refuses.
    static_cast<wxChoice*>(build->FindWindow(gui::EdidBuildId::Model))->SetSelection(0);
    clickIn(*build, gui::EdidBuildId::Build);
    // Reduced blanking version 2 adds 80 pixels to a line: 7760 x 4320 visible lines x 60 is
    // already 2011 MHz, and the blank lines add the rest.
    EXPECT_EQ(lastMessage(), "Timing 7680x4320@60:rb2 needs 2068 MHz, beyond HDMI's 600 MHz; choose the DisplayPort "
                             "interface, or a lower rate or :rb2");
    static_cast<wxTextCtrl*>(build->FindWindow(gui::EdidBuildId::Timings))->SetValue("");
    clickIn(*build, gui::EdidBuildId::Build);
    EXPECT_EQ(lastMessage(), "Give at least one timing under Timings, for example 1920x1080@60");
}

}  // namespace
}  // namespace cv1::test
