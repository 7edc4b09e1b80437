// The EDID editor at work through its controls: "Advanced" and "EDID Import"
// on the main window, the editor's Refresh, "0x", "DIV", Save, Cancel, and
// the modal editor of the system-menu item.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "edid/edid_checksums.h"
#include "edid/edid_fields.h"
#include "edid/edid_templates.h"
#include "edid/edid_text.h"
#include "gui/wx_operator.h"
#include "file_contents.h"
#include "gui_fixture.h"
#include "resources/edid_editor_ids.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;
namespace Id = resources::EdidEditorId;

// The length comes from the view, so zero bytes are written when the caller passes a sized string
// such as std::string(100, '\0'). The stream is a temporary that closes at the end of the
// statement, so the file is complete when the function returns and can be imported at once.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The template as a vector, so that it compares directly with what ParseEdidText and readFileBytes
// give back, and gtest prints the differing bytes.
const std::vector<std::uint8_t> TemplateBytes(edid::EdidTemplate.begin(), edid::EdidTemplate.end());

class EdidEditorWindow : public MainWindowFixture {
protected:
    // Each test gets a fresh main window on the emulator, with the modeless editor belonging to
    // it.
    void SetUp() override { start("emulator"); }

    gui::CAboutDlg& editor() { return window->editor(); }
    // Without a second argument the control is looked up in the modeless editor; the modal tests
    // pass their own dialog to read the control with the same id there.
    wxTextCtrl* box(int id, gui::CAboutDlg* in = nullptr) { return (in ? in : &editor())->control<wxTextCtrl>(id); }
    wxCheckBox* check(int id, gui::CAboutDlg* in = nullptr) { return (in ? in : &editor())->control<wxCheckBox>(id); }
    std::string text() { return editor().Text(); }
    // Reads the bytes back out of the text box, so a comparison holds whether or not the text
    // carries "0x" prefixes.
    std::vector<std::uint8_t> shownBytes() { return edid::ParseEdidText(text()); }

    // A click on one of the editor's controls, as the operator makes it: a
    // check box changes its state first.
    void clickIn(gui::CAboutDlg& target, int id) {
        // The event is processed synchronously, so the handler's effects can be checked on the
        // next line. Within these tests this overload is the one found by the name clickIn, and it
        // handles both buttons and check boxes.
        wxEventType type = wxEVT_BUTTON;
        if (auto* box = target.control<wxCheckBox>(id)) {
            // SetValue sends no event of its own, so the state is flipped first and the check box
            // event sent by hand below. A handler that reads the box then sees the new state, as
            // after a real click.
            box->SetValue(!box->GetValue());
            type = wxEVT_CHECKBOX;
        }
        wxCommandEvent event(type, id);
        event.SetEventObject(target.FindWindow(id));
        target.GetEventHandler()->ProcessEvent(event);
    }
    void clickEditor(int id) { clickIn(editor(), id); }

    // The answer to the file chooser is queued before the click, because the click's handler asks
    // for it before it returns.
    void import(const fs::path& path) {
        op.chooseNext(path.string());
        click(gui::MainId::EdidImport);
    }

    ScratchFolder folder;
};

// Both models run in one window: Split must open with "DIV" ticked and Emulator without it, while
// the text and every timing box show the same template values.
TEST_F(EdidEditorWindow, AdvancedOpensTheStartUpEdidWithDivFollowingTheModel) {
    for (Model model : {Model::Split, Model::Emulator}) {
        SCOPED_TRACE(static_cast<int>(model));
        window->ApplyModelMode(model == Model::Emulator);
        // The editor is still shown from the previous round, so it is hidden first; otherwise the
        // IsShown check below would pass without Advanced doing anything.
        editor().Hide();
        click(gui::MainId::Advanced);

        EXPECT_TRUE(editor().IsShown());
        EXPECT_EQ(text(), edid::ShowEdidText(edid::EdidTemplate, false));
        const struct {
            int id;
            const char* shown;
        } boxes[] = {
            {Id::PixelClockBox, "594.00MHz"}, {Id::RefreshBox, "60"},  {Id::HTotalBox, "4400"}, {Id::HActiveBox, "3840"},
            {Id::HBlankBox, "560"},           {Id::HFrontBox, "176"},  {Id::HSyncBox, "88"},    {Id::VTotalBox, "2250"},
            {Id::VActiveBox, "2160"},         {Id::VBlankBox, "90"},   {Id::VFrontBox, "8"},    {Id::VSyncBox, "10"},
            {Id::NameBox, "DisplayPort4K"},
        };
        for (const auto& b : boxes) EXPECT_EQ(box(b.id)->GetValue(), b.shown) << b.id;
        EXPECT_EQ(editor().control<wxChoice>(Id::VersionList)->GetStringSelection(), "1.4");
        EXPECT_EQ(editor().control<wxChoice>(Id::ColorDepthList)->GetStringSelection(), "Space");
        EXPECT_EQ(editor().control<wxChoice>(Id::InterfaceList)->GetStringSelection(), "Space");
        EXPECT_EQ(editor().control<wxChoice>(Id::ColorFormatList)->GetStringSelection(), "RGB 4:4:4 & YCrCb 4:4:4 & 4:2:2");
        EXPECT_TRUE(check(Id::SrgbCheck)->GetValue());
        EXPECT_EQ(check(Id::DivCheck)->GetValue(), model == Model::Split);
        // Opening also fills the snapshot. Only the template's length is compared, not the rest of
        // the snapshot buffer.
        EXPECT_TRUE(std::equal(TemplateBytes.begin(), TemplateBytes.end(), state->EdidSnapshot.begin()));
    }
}

TEST_F(EdidEditorWindow, AdvancedDoesNothingOnAnImageLongerThanTheBuffer) {
    // Byte 126 of an EDID counts its extension blocks. Four extensions and the base block make 5 *
    // 128 = 640 bytes, more than the 512 the image holds, so Advanced must neither show the editor
    // nor touch the text or snapshot.
    state->EdidImage[126] = 4;
    click(gui::MainId::Advanced);
    EXPECT_FALSE(editor().IsShown());
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(std::all_of(state->EdidSnapshot.begin(), state->EdidSnapshot.end(), [](auto b) { return b == 0; }));
}

TEST_F(EdidEditorWindow, TypingAndSettingBoxesChangeNothingUntilACommand) {
    click(gui::MainId::Advanced);
    // A copy, not a reference, so that later changes to the state's image show up in the
    // comparison.
    const auto image = state->EdidImage;
    const std::string before = text();

    // ChangeValue sends no text event, so one is sent by hand below to prove that a handler for
    // typing, if it ran, would not rewrite the text or the image.
    box(Id::RefreshBox)->ChangeValue("144");
    wxCommandEvent typed(wxEVT_TEXT, Id::RefreshBox);
    editor().GetEventHandler()->ProcessEvent(typed);
    editor().SetDiv(true);
    // Only the box's state changes here, with no event, so the text keeps its plain form until
    // Refresh reads the box and writes "0x00 " first.
    check(Id::HexPrefix)->SetValue(true);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(state->EdidImage, image);

    clickEditor(Id::Refresh);
    EXPECT_NE(text(), before);
    EXPECT_EQ(text().substr(0, 5), "0x00 ");
    // Refresh rebuilds the text alone. The image stays as Advanced left it, even though the
    // refresh rate in the box is now 144.
    EXPECT_EQ(state->EdidImage, image);
}

TEST_F(EdidEditorWindow, RefreshAndHexPrefixWorkOnTheText) {
    click(gui::MainId::Advanced);
    const std::string plain = text();
    // With no box changed, Refresh must reproduce the text exactly: the fields read from the
    // template encode back to the same bytes.
    clickEditor(Id::Refresh);
    EXPECT_EQ(text(), plain);

    clickEditor(Id::HexPrefix);
    EXPECT_EQ(text(), edid::ShowEdidText(edid::EdidTemplate, true));
    clickEditor(Id::HexPrefix);
    EXPECT_EQ(text(), plain);

    // Typed bytes count, the image does not: Refresh starts from the text.
    box(Id::Text)->ChangeValue("00 FF FF FF FF FF FF 00");
    clickEditor(Id::Refresh);
    EXPECT_EQ(shownBytes().size(), 8u);
    EXPECT_TRUE(std::equal(TemplateBytes.begin(), TemplateBytes.end(), state->EdidImage.begin()));
}

TEST_F(EdidEditorWindow, RefusedRefreshTellsTheOperatorAndChangesNothing) {
    click(gui::MainId::Advanced);
    const struct {
        std::string text;
        // The first case fails on its empty text with a valid width. The second has valid text but
        // a width of 99999999999, which does not fit in 32 bits, so each message can be tied to
        // one cause.
        const char* hActive;
    } cases[] = {{"", "3840"}, {edid::ShowEdidText(edid::EdidTemplate, false), "99999999999"}};
    for (const auto& c : cases) {
        box(Id::Text)->ChangeValue(c.text);
        box(Id::HActiveBox)->ChangeValue(c.hActive);
        clickEditor(Id::Refresh);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(box(Id::HActiveBox)->GetValue(), c.hActive);
    }
    // The messages pile up over both cases in order, so index 0 belongs to the empty text and
    // index 1 to the width.
    const auto shown = op.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].message.text.find("no EDID"), std::string::npos);
    EXPECT_NE(shown[1].message.text.find("too large"), std::string::npos);
}

// Unlike Refresh, "DIV" writes the image as well as the text. The import leaves the box clear, so
// the first click doubles 3840 to 7680 and the second must bring back the exact imported bytes,
// not merely halve the fields.
TEST_F(EdidEditorWindow, DivDoublesAndRestoresTheImportedEdid) {
    writeBytes(folder / "uhd.bin", {reinterpret_cast<const char*>(TemplateBytes.data()), TemplateBytes.size()});
    import(folder / "uhd.bin");
    ASSERT_FALSE(check(Id::DivCheck)->GetValue());

    clickEditor(Id::DivCheck);
    EXPECT_EQ(box(Id::HActiveBox)->GetValue(), "7680");
    // Byte 128 is the first byte of the second block, where an extension's tag stands, so the
    // doubled timing is carried in a DisplayID extension. The text must then show both blocks, 2 *
    // 128 = 256 bytes.
    EXPECT_EQ(state->EdidImage[128], edid::DisplayIdExtensionTag);
    EXPECT_EQ(edid::ValidateEdid(state->EdidImage), edid::EdidValidity::Good);
    EXPECT_EQ(shownBytes(), std::vector<std::uint8_t>(state->EdidImage.begin(), state->EdidImage.begin() + 256));

    clickEditor(Id::DivCheck);
    EXPECT_EQ(shownBytes(), TemplateBytes);
    EXPECT_TRUE(std::equal(TemplateBytes.begin(), TemplateBytes.end(), state->EdidImage.begin()));
    EXPECT_EQ(box(Id::HActiveBox)->GetValue(), "3840");

    // A doubling that cannot be encoded is refused and the box goes back.
    box(Id::HActiveBox)->ChangeValue("9000000");
    clickEditor(Id::DivCheck);
    // clickIn ticked the box before the handler ran, so finding it clear shows that the refusal
    // put it back.
    EXPECT_FALSE(check(Id::DivCheck)->GetValue());
    EXPECT_EQ(shownBytes(), TemplateBytes);
    ASSERT_EQ(op.messages().size(), 1u);
}

// The "Path:" box keeps naming the firmware file Update programs: an EDID
// file's path never takes its place.
TEST_F(EdidEditorWindow, ImportShowsTheFileAndClearsDivAndLeavesTheFirmwarePath) {
    // Zero selects the Split model, which opens the editor with "DIV" ticked. Without that start
    // the later check that an import clears the box would prove nothing.
    window->ApplyModelMode(0);
    click(gui::MainId::Advanced);
    ASSERT_TRUE(check(Id::DivCheck)->GetValue());
    editor().Hide();
    auto* path = control<wxTextCtrl>(gui::MainId::Path);
    path->ChangeValue("/firmware/dp-split.hex");

    const std::vector<std::uint8_t> block0(TemplateBytes.begin(), TemplateBytes.begin() + 128);
    // The file is written with "0x" prefixes but must be shown without them: the editor's own
    // prefix box decides the display, not the file's style.
    writeBytes(folder / "block0.txt", edid::ShowEdidText(block0, true));
    import(folder / "block0.txt");

    EXPECT_TRUE(editor().IsShown());
    EXPECT_FALSE(check(Id::DivCheck)->GetValue());
    EXPECT_EQ(text(), edid::ShowEdidText(block0, false));
    EXPECT_EQ(path->GetValue(), "/firmware/dp-split.hex");
    ASSERT_EQ(op.fileRequests().size(), 1u);
    EXPECT_EQ(op.fileRequests()[0].filter, "txt Files (*.txt)|*.txt|bin File (*.bin)|*.bin|All Files (*.*)|*.*|");
    EXPECT_TRUE(op.messages().empty());

    // Raw EDID bytes saved under a text name are the EDID, as cv1 edid write takes them.
    writeBytes(folder / "raw.txt", std::string(TemplateBytes.begin(), TemplateBytes.end()));
    import(folder / "raw.txt");
    EXPECT_EQ(text(), edid::ShowEdidText(TemplateBytes, false));
    EXPECT_TRUE(std::equal(TemplateBytes.begin(), TemplateBytes.end(), state->EdidImage.begin()));
    EXPECT_TRUE(op.messages().empty());
    EXPECT_EQ(path->GetValue(), "/firmware/dp-split.hex");
}

TEST_F(EdidEditorWindow, RefusedImportsShowTheirMessageAndChangeNothing) {
    // The sizes stand just past the limits: 4097 characters against 4096 for the file, and 513
    // bytes against 512 for the EDID. The 100 zero bytes are within both but do not fill one
    // 128-byte block.
    writeBytes(folder / "big.txt", std::string(4097, '0'));
    writeBytes(folder / "ff.bin", "\xFF\x00");
    writeBytes(folder / "long.bin", std::string(513, '\0'));
    writeBytes(folder / "empty.txt", "");
    writeBytes(folder / "short.bin", std::string(100, '\0'));
    fs::create_directory(folder / "folder.txt");
    // Texts are compared whole, so the expected strings must match the program's letter for
    // letter. The numbers 2 and 21 are Linux's ENOENT and EISDIR with that system's wording.
    // Failures to open have an empty caption; refused contents have one.
    const struct {
        const char* name;
        std::string message;
        const char* caption;
    } cases[] = {
        // The box's text, then the reason in words.
        {"missing.txt", "File could not be opend 2\r\n" + (folder / "missing.txt").string() + ": No such file or directory",
         ""},
        {"folder.txt", "File could not be opend 21\r\n" + (folder / "folder.txt").string() + ": Is a directory", ""},
        {"big.txt", "Edid file err!!!\nthe file holds 4097 bytes; an EDID file may hold at most 4096", "Inport Edid"},
        {"ff.bin", "Edid data err!!!\nan EDID file starts with the byte 0x00 or the character \"0\"", "Inport Edid"},
        {"long.bin", "Edid file err!!!\nthe file holds 513 EDID bytes; at most 512 (four blocks) can be taken",
         "Inport Edid"},
        // What the editor cannot hold is refused here, not at EDID Write.
        {"empty.txt", "Edid data err!!!\nthe file is empty: it holds no EDID bytes", "Inport Edid"},
        {"short.bin",
         "Edid data err!!!\nthe file holds 100 EDID bytes; an EDID is one to four whole blocks of 128 bytes",
         "Inport Edid"},
    };
    click(gui::MainId::Advanced);
    // These copies are taken after Advanced has filled the editor, so a refused import that
    // cleared or half-loaded anything would differ from them.
    const auto image = state->EdidImage;
    const auto snapshot = state->EdidSnapshot;
    const std::string before = text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* path = control<wxTextCtrl>(gui::MainId::Path);
        path->ChangeValue("");
        import(folder / c.name);
        const auto shown = op.messages();
        ASSERT_FALSE(shown.empty());
        // Messages from earlier cases stay in the list, so the last one is the one this import
        // produced.
        EXPECT_EQ(shown.back().message.text, c.message);
        EXPECT_EQ(shown.back().message.title, c.caption);
        EXPECT_TRUE(path->GetValue().empty());
        EXPECT_EQ(state->EdidImage, image);
        EXPECT_EQ(state->EdidSnapshot, snapshot);
        EXPECT_EQ(text(), before);
    }
}

// A name without an extension gets the chosen filter's: index 1 gives ".bin", while 0 and 2 give
// ".txt". A name that has one keeps it, and it decides the format whatever its case: "d.BIN" is
// binary although filter 0 was chosen.
TEST_F(EdidEditorWindow, SaveWritesTextOrBinaryWithTheChosenTypesExtension) {
    click(gui::MainId::Advanced);
    // Turning the prefixes on makes the saved text differ from the plain form, so the text files
    // are shown to hold what the box shows.
    clickEditor(Id::HexPrefix);
    const struct {
        const char* chosen;
        int filterIndex;
        const char* written;
        bool binary;
    } cases[] = {
        {"a", 0, "a.txt", false},
        {"b", 1, "b.bin", true},
        {"c", 2, "c.txt", false},
        {"d.BIN", 0, "d.BIN", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        op.chooseNext((folder / c.chosen).string(), c.filterIndex);
        clickEditor(Id::Save);
        const std::vector<std::uint8_t> file = readFileBytes(folder / c.written);
        if (c.binary) {
            EXPECT_EQ(file, TemplateBytes);
        } else {
            EXPECT_EQ(std::string(file.begin(), file.end()), text());
        }
    }
    EXPECT_TRUE(op.messages().empty());

    // Saved files import to the same bytes.
    for (const char* name : {"a.txt", "b.bin"}) {
        import(folder / name);
        EXPECT_EQ(shownBytes(), TemplateBytes) << name;
    }
}

TEST_F(EdidEditorWindow, FailedSaveTellsTheCauseAndKeepsTheOldFile) {
    click(gui::MainId::Advanced);
    // The directory named taken.txt blocks the target's name, and the folder "gone" does not
    // exist, so the two saves fail for different causes.
    writeBytes(folder / "old.txt", "00 11 22");
    fs::create_directory(folder / "taken.txt");
    for (const fs::path& target : {folder / "taken.txt", folder / "gone" / "new.txt"}) {
        op.chooseNext(target.string(), 0);
        clickEditor(Id::Save);
    }
    const auto shown = op.messages();
    ASSERT_EQ(shown.size(), 2u);
    // rfind with position 0 tests for a prefix. The error number after it is left open here, since
    // only the path and the presence of a cause are checked for this target.
    EXPECT_EQ(shown[0].message.text.rfind("File could not be opend ", 0), 0u);
    EXPECT_NE(shown[0].message.text.find("\r\n" + (folder / "taken.txt").string() + ": "), std::string::npos)
        << shown[0].message.text;
    EXPECT_EQ(shown[1].message.text,
              "File could not be opend 2\r\n" + (folder / "gone" / "new.txt").string() + ": No such file or directory");
    // Nothing half-written is left behind.
    std::vector<std::string> names;
    // The listing would reveal a temporary or partial file under any name. directory_iterator
    // gives no fixed order, hence the sort before comparing.
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.txt", "taken.txt"}));
    EXPECT_EQ(readFileBytes(folder / "old.txt"), (std::vector<std::uint8_t>{'0', '0', ' ', '1', '1', ' ', '2', '2'}));

    // Cancelling the chooser writes nothing.
    op.chooseNext(std::nullopt);
    clickEditor(Id::Save);
    EXPECT_EQ(op.messages().size(), 2u);
}

TEST_F(EdidEditorWindow, CancelCloseBoxAndEscHideTheEditor) {
    // wxWidgets offers a key to the window as a char hook event before normal key handling, so Esc
    // is sent in that form.
    const auto escape = [this] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        editor().GetEventHandler()->ProcessEvent(key);
    };
    const auto closeBox = [this] { editor().Close(); };
    const auto cancel = [this] { clickEditor(Id::Cancel); };
    // The three lambdas have different types, so each is wrapped in std::function to share one
    // list. Every round opens the same editor again, which also proves that the previous way out
    // hid it and did not leave it unusable.
    for (const auto& end : {std::function<void()>(cancel), std::function<void()>(closeBox), std::function<void()>(escape)}) {
        click(gui::MainId::Advanced);
        ASSERT_TRUE(editor().IsShown());
        end();
        EXPECT_FALSE(editor().IsShown());
    }
}

// The modal editor: its commands work on the modeless editor's text and
// fields, its own "DIV" box decides, and its boxes are its own.
class ClickInModalEditor : public wxExpectModalBase<gui::CAboutDlg, ClickInModalEditor> {
public:
    ClickInModalEditor(std::function<void(gui::CAboutDlg&)> clicks) : clicks_(std::move(clicks)) {}

protected:
    // wxWidgets calls this instead of running the dialog's modal loop, and the returned value
    // becomes the result of ShowModal. The clicks therefore run while the caller is still inside
    // its modal call.
    int OnInvoked(gui::CAboutDlg* modal) const override {
        clicks_(*modal);
        return wxID_OK;
    }

private:
    std::function<void(gui::CAboutDlg&)> clicks_;
};

TEST_F(EdidEditorWindow, ModalEditorCommandsWorkOnTheModelessEditor) {
    writeBytes(folder / "uhd.bin", {reinterpret_cast<const char*>(TemplateBytes.data()), TemplateBytes.size()});
    import(folder / "uhd.bin");
    // The new rate is typed into the modeless editor, and the modal one's Refresh must pick it up:
    // 4400 * 2250 * 30 = 297,000,000, the 297.00MHz expected below in place of 594.00MHz.
    box(Id::RefreshBox)->ChangeValue("30");

    wxCommandEvent command(wxEVT_MENU, 0x0010);
    // The dialog is expected within send, and the test fails if none appears. The checks in the
    // lambda run before send returns.
    wxTEST_DIALOG(send(command), ClickInModalEditor([this](gui::CAboutDlg& modal) {
                      clickIn(modal, Id::Refresh);
                      EXPECT_EQ(box(Id::PixelClockBox)->GetValue(), "297.00MHz");
                      // The modal editor's own boxes stay blank: it reads and writes the modeless
                      // editor's.
                      EXPECT_EQ(box(Id::PixelClockBox, &modal)->GetValue(), "");
                      EXPECT_EQ(box(Id::Text, &modal)->GetValue(), "");

                      // Its own DIV box is the one that counts.
                      clickIn(modal, Id::DivCheck);
                      EXPECT_TRUE(check(Id::DivCheck, &modal)->GetValue());
                      EXPECT_FALSE(check(Id::DivCheck)->GetValue());
                      EXPECT_EQ(box(Id::HActiveBox)->GetValue(), "7680");

                      op.chooseNext((folder / "from-modal.bin").string(), 1);
                      clickIn(modal, Id::Save);
                  }));
    // Both the image and the file saved from the modal editor hold the doubled EDID, so the work
    // outlives the modal dialog.
    EXPECT_EQ(state->EdidImage[128], edid::DisplayIdExtensionTag);
    EXPECT_EQ(readFileBytes(folder / "from-modal.bin"), std::vector<std::uint8_t>(state->EdidImage.begin(),
                                                                               state->EdidImage.begin() + 256));
}

// A refusal is told in a box over the editor whose button was pressed.
class ExpectBoxOver : public wxExpectModalBase<wxMessageDialog, ExpectBoxOver> {
public:
    explicit ExpectBoxOver(wxWindow* owner) : owner_(owner) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override {
        // The parent shows which editor the box was raised over, which the message text alone
        // cannot tell.
        EXPECT_EQ(box->GetParent(), owner_);
        EXPECT_NE(box->GetMessage().Find("no EDID"), wxNOT_FOUND);
        return wxID_OK;
    }

private:
    // Not owned: the window must outlive the expectation, as the test's local editors do.
    wxWindow* owner_;
};

TEST_F(EdidEditorWindow, MessagesBelongToTheEditorClicked) {
    // The wxWidgets operator is used here in place of the recording one, since only a real message
    // box has a parent to check.
    gui::WxOperator boxes("ZorvanC_V1", window);
    gui::CAboutDlg home(window, *state, boxes);
    // The second editor is given home to work on, as the modal editor works on the modeless one,
    // so home is declared first and outlives it. Home was never filled, so Refresh from either
    // finds no EDID.
    gui::CAboutDlg second(window, *state, boxes, &home);
    for (gui::CAboutDlg* clicked : {&home, &second}) {
        clicked->Show();  // a box goes over a window on screen only
        wxTEST_DIALOG(clickIn(*clicked, Id::Refresh), ExpectBoxOver(clicked));
    }
    // The owner is the main window again after the boxes, so a later message does not go over an
    // editor that was clicked earlier.
    EXPECT_EQ(boxes.owner(), window);
}

}  // namespace
}  // namespace cv1::test
