// "EDID Set", "EDID Study", "EDID Export" and the editor's "EDID Write" as the
// operator uses them: through the operation runner, with the progress window
// hidden at the end and what was read shown in the editor.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

#include "default_monitors.h"
#include "edid/edid_fields.h"
#include "edid/edid_files.h"
#include "edid/edid_generation.h"
#include "edid/edid_text.h"
#include "gui_fixture.h"
#include "resources/edid_editor_ids.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class EdidTransferButtons : public MainWindowFixture {
protected:
    void connect(const std::string& words) {
        start(words);
        tick();
        sim->clearTrace();
        clock->waits.clear();
        clock->nowMs = 0;
    }

    Bytes flash(std::uint32_t address, std::size_t count) {
        Bytes bytes;
        for (std::uint32_t i = 0; i < count; ++i) bytes.push_back(sim->converter().flash().read(address + i));
        return bytes;
    }

    wxTextCtrl* editorText() { return window->editor().control<wxTextCtrl>(resources::EdidEditorId::Text); }
    wxCheckBox* editorDiv() { return window->editor().control<wxCheckBox>(resources::EdidEditorId::DivCheck); }

    // The texts of the messages shown since the first `skipped` ones.
    std::vector<std::string> messageTexts(std::size_t skipped = 0) const {
        std::vector<std::string> texts;
        const auto shown = op.messages();
        for (std::size_t i = skipped; i < shown.size(); ++i) texts.push_back(shown[i].message.text);
        return texts;
    }

    std::size_t resetPulses() const { return sim->converter().restarts(); }

    // The progress window's last call was the one that hides it. Its shown
    // flag cannot tell: with the converter's waits taking no time, GTK may
    // report the window's first mapping only after it was hidden again, and
    // wx then marks it shown.
    wxString progressEnd() { return window->progressWindow().text(); }

    // The editor up on screen, as the operator has it before "EDID Write".
    void showEditor() {
        window->editor().Show();
        wxYield();
    }
    void clickEditorWrite() {
        wxCommandEvent click(wxEVT_BUTTON, resources::EdidEditorId::EdidWrite);
        window->editor().GetEventHandler()->ProcessEvent(click);
    }
};

TEST_F(EdidTransferButtons, SetWritesTheChosenEdidThenResetsAndSaysOk) {
    for (const char* words : {"emulator", "split"}) {
        SCOPED_TRACE(words);
        connect(words);
        const std::size_t before = op.messages().size();
        click(gui::MainId::EdidSet);
        EXPECT_EQ(messageTexts(before), (std::vector<std::string>{"EDID OK"}));
        EXPECT_EQ(op.messages().back().message.title, "EDID");
        const std::uint32_t address = std::string(words) == "split" ? 0x3FC00 : 0x70000;
        EXPECT_EQ(flash(address, 256), Bytes(state->EdidImage.begin(), state->EdidImage.begin() + 256));
        EXPECT_EQ(resetPulses(), 1u);
        EXPECT_EQ(progressEnd(), "EDID update in progress 200%");
        EXPECT_TRUE(window->IsEnabled());
        // The modelled waits, and the 10 ms of the reset pulse; the 20 ms
        // between status reads last as long as the converter takes to answer.
        std::uint64_t fixedMs = 0;
        for (const std::uint32_t wait : clock->waits)
            if (wait != 20) fixedMs += wait;
        EXPECT_EQ(fixedMs, (std::string(words) == "split" ? 519u : 5560u) + 10u);
        closeWindow();
    }
}

TEST_F(EdidTransferButtons, StudyLoadsTheMonitorOfTheChosenOutputIntoTheEditor) {
    connect("split");
    select(gui::MainId::OutPort, 1);
    editorDiv()->SetValue(true);
    click(gui::MainId::EdidStudy);

    const Bytes out2 = sim::DefaultMonitorEdid(1);
    EXPECT_TRUE(op.messages().empty());
    EXPECT_TRUE(std::equal(out2.begin(), out2.end(), state->EdidImage.begin()));
    EXPECT_TRUE(std::equal(out2.begin(), out2.end(), state->EdidSnapshot.begin()));
    EXPECT_TRUE(window->editor().IsShown());
    EXPECT_EQ(window->editor().Text(), edid::ShowEdidText(out2, false));
    EXPECT_FALSE(editorDiv()->GetValue());
    EXPECT_EQ(progressEnd(), "EDID read done 101%");
    EXPECT_EQ(state->cells.StudyPrepPending.load(), 0);  // prepared after connecting
}

TEST_F(EdidTransferButtons, StudyOfNoMonitorReportsTheCheckAndStillShowsTheBytes) {
    connect("emulator,no-sink1");
    click(gui::MainId::EdidStudy);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid read error!!!"}));
    EXPECT_EQ(window->editor().Text(), edid::ShowEdidText(Bytes(128, 0), false));
    EXPECT_EQ(progressEnd(), "EDID read done 101%");
}

TEST_F(EdidTransferButtons, StudyAndExportShowTheTimingOfTheBytesReadOnly) {
    // An earlier EDID with a DisplayID block in the buffer the read lands in;
    // the bytes read are one block, so its block 1 stays behind them.
    edid::EdidChoice displayId;
    displayId.listText = "7680x2160@60";
    displayId.model = Model::Split;
    const edid::BuiltEdid earlier = edid::BuildEdidImage(displayId);
    ASSERT_EQ(earlier.bytes[128], edid::DisplayIdExtensionTag);
    const Bytes out2 = sim::DefaultMonitorEdid(1);
    const edid::EdidFields readFields = edid::DecodeEdidFields(edid::EdidWorkImage(out2));
    edid::EdidBuffer staleImage{};
    std::copy(earlier.bytes.begin(), earlier.bytes.end(), staleImage.begin());
    std::copy(out2.begin(), out2.end(), staleImage.begin());
    ASSERT_NE(edid::DecodeEdidFields(staleImage), readFields) << "the earlier block would not show";

    struct Case {
        const char* name;
        std::array<std::uint8_t, 512> gui::AppState::*buffer;  // where the read lands
        std::function<void()> read;
    };
    const Case cases[] = {
        {"study", &gui::AppState::EdidImage,
         [this] {
             select(gui::MainId::OutPort, 1);
             click(gui::MainId::EdidStudy);
         }},
        {"export", &gui::AppState::EdidSnapshot,
         [this, &out2] {
             sim->converter().flash().eraseBlock(0x3FC00);
             sim->converter().flash().program(0x3FC00, out2);
             click(gui::MainId::EdidExport);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect("split");
        std::copy(earlier.bytes.begin(), earlier.bytes.end(), ((*state).*c.buffer).begin());
        const std::size_t before = op.messages().size();
        c.read();
        EXPECT_TRUE(messageTexts(before).empty());
        EXPECT_EQ(window->editor().Text(), edid::ShowEdidText(out2, false));
        EXPECT_EQ(state->EditorFields, readFields);
        closeWindow();
    }
}

TEST_F(EdidTransferButtons, ExportChangesOnlyTheSnapshot) {
    connect("split");
    click(gui::MainId::EdidSet);
    const Bytes written(state->EdidImage.begin(), state->EdidImage.begin() + 256);
    std::fill(state->EdidImage.begin(), state->EdidImage.end(), 0x5A);
    editorDiv()->SetValue(true);

    click(gui::MainId::EdidExport);
    EXPECT_TRUE(std::all_of(state->EdidImage.begin(), state->EdidImage.end(), [](auto b) { return b == 0x5A; }));
    EXPECT_TRUE(std::equal(written.begin(), written.end(), state->EdidSnapshot.begin()));
    EXPECT_EQ(window->editor().Text(), edid::ShowEdidText(written, false));
    EXPECT_TRUE(window->editor().IsShown());
    EXPECT_FALSE(editorDiv()->GetValue());
    EXPECT_EQ(resetPulses(), 2u);  // Set and Export each reset the splitter
}

TEST_F(EdidTransferButtons, EditorWriteHidesTheEditorAndWritesItsText) {
    connect("emulator");
    const Bytes monitor = sim::DefaultMonitorEdid(0);
    showEditor();
    editorText()->SetValue(edid::ShowEdidText(monitor, false));
    clickEditorWrite();
    EXPECT_FALSE(window->editor().IsShown());
    EXPECT_EQ(flash(0x70000, 256), monitor);
    EXPECT_EQ(resetPulses(), 1u);
    // Read back and taken: the editor's write says so as EDID Set does.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"EDID OK"}));
    EXPECT_EQ(op.messages().back().message.title, "EDID");
}

// MODEL set to the other model than the converter's version reports: both
// writes ask first, naming both models. No sends nothing; yes writes the
// chosen model's way, and the read-back where the converter's own model keeps
// its EDID finds it unchanged, so no "EDID OK".
TEST_F(EdidTransferButtons, AWriteForTheOtherModelAsksFirstAndIsNeverOkUnlessTaken) {
    struct Case {
        const char* words;
        int otherMode;  // the MODEL position of the other model
        const char* reported;
        const char* chosen;
        std::uint32_t area;  // where the converter keeps its EDID
    };
    const std::vector<std::function<void()>> writes = {
        [this] {
            // Not the EDID the converter starts with, which a read-back would rightly call taken.
            ASSERT_TRUE(window->control<wxChoice>(gui::MainId::EdidList)->SetStringSelection("1920x1080@60"));
            click(gui::MainId::EdidSet);
        },
        [this] {
            showEditor();
            editorText()->SetValue(edid::ShowEdidText(sim::DefaultMonitorEdid(0), false));
            clickEditorWrite();
        },
    };
    for (const Case& c : {Case{"emulator", 0, "DP Emulator", "DP Split", 0x70000},
                          Case{"split", 1, "DP Split", "DP Emulator", 0x3FC00}}) {
        for (std::size_t w = 0; w < writes.size(); ++w) {
            SCOPED_TRACE(std::string(c.words) + (w == 0 ? " EDID Set" : " EDID Write"));
            connect(c.words);
            select(gui::MainId::Model, c.otherMode);  // the operator chooses the other MODEL
            ASSERT_EQ(state->cells.ModelFlag.load(), c.otherMode == 0 ? Model::Split : Model::Emulator);
            const Bytes held = flash(c.area, 256);
            const std::string question = std::string("The converter's firmware version says it is a ") + c.reported +
                                         ", but MODEL is set to " + c.chosen + ".";

            op.answerNext(Answer::No);
            std::size_t before = op.messages().size();
            writes[w]();
            std::vector<std::string> told = messageTexts(before);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].rfind(question, 0), 0u) << told[0];
            EXPECT_NE(told[0].find("all the same?"), std::string::npos) << told[0];
            EXPECT_TRUE(sim->i2cTrace().empty());

            op.answerNext(Answer::Yes);
            before = op.messages().size();
            writes[w]();
            told = messageTexts(before);
            ASSERT_FALSE(told.empty());
            EXPECT_EQ(told[0].rfind(question, 0), 0u) << told[0];
            EXPECT_EQ(std::count(told.begin(), told.end(), std::string("EDID OK")), 0);
            // Its own model is chosen with MODEL, not with cv1's options.
            const std::string reason = std::string("The converter reports itself as a ") + c.reported +
                                       ", which does not take an EDID written the " + c.chosen + " way; write it the " +
                                       c.reported + " way (MODEL " + c.reported + ").";
            EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                    [&](const std::string& t) { return t.find(reason) != std::string::npos; }))
                << ::testing::PrintToString(told);
            EXPECT_EQ(flash(c.area, 256), held);
            closeWindow();
        }
    }
}

// No converter behind the bridge: the window sends the operator to its
// indicator, not to cv1 status.
TEST_F(EdidTransferButtons, AWriteWithNoConverterSaysToWaitForTheIndicator) {
    connect("emulator");
    state->cells.ConverterConnected = 0;
    showEditor();
    editorText()->SetValue(edid::ShowEdidText(sim::DefaultMonitorEdid(0), false));
    clickEditorWrite();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid Err!!!\nNo converter is connected behind the bridge; "
                                                        "check its power and cable, and wait for \"Connected 2\"."}));
}

TEST_F(EdidTransferButtons, EditorWriteRefusesWhatTheConverterCannotHoldWithTheEditorStillUp) {
    struct Case {
        const char* model;
        std::size_t bytes;
        const char* says;
    };
    for (const Case& c : {Case{"emulator", 640, "at most 512"}, Case{"emulator", 2, "one to four blocks"},
                          Case{"split", 384, "keeps 256 bytes (two blocks)"}}) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.bytes));
        connect(c.model);
        showEditor();
        editorText()->SetValue(edid::ShowEdidText(Bytes(c.bytes, 0x11), false));
        const std::size_t before = op.messages().size();
        clickEditorWrite();
        EXPECT_TRUE(window->editor().IsShown());
        const std::vector<std::string> told = messageTexts(before);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("holds " + std::to_string(c.bytes) + " bytes"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.says), std::string::npos) << told[0];
        EXPECT_TRUE(sim->i2cTrace().empty());
        closeWindow();
    }
}

}  // namespace
}  // namespace cv1::test
