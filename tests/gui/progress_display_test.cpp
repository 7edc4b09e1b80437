// ShowProgress, and timers 1 and 2 that turn `ProgressValue` into it during
// a firmware update, ending with the completion or failure message.

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "gui/wx_operator.h"
#include "gui_fixture.h"

namespace cv1::test {
namespace {

class ProgressDisplay : public MainWindowFixture {
protected:
    void SetUp() override { start("emulator"); }
    gui::DialogProgress& progress() { return window->progressWindow(); }
};

TEST_F(ProgressDisplay, ShowProgressTextBarAndVisibility) {
    struct Case {
        int percent;
        const char* text;
        int bar;
        bool shown;
    };
    const Case cases[] = {
        {0, "EDID read in progress 0%", 0, true},
        {42, "EDID read in progress 42%", 42, true},
        {100, "EDID read in progress 100%", 100, true},
        {-7, "EDID read in progress -7%", 0, true},
        {101, "EDID read in progress 101%", 100, false},
        {200, "EDID read in progress 200%", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        progress().ShowProgress(std::string("EDID read in progress"), c.percent);
        EXPECT_EQ(progress().text(), c.text);
        EXPECT_EQ(progress().barPosition(), c.bar);
        EXPECT_EQ(progress().IsShown(), c.shown);
    }
}

TEST_F(ProgressDisplay, TimerOneShowsTheStartAndHandsOverToTimerTwo) {
    state->cells.ProgressValue = 55;  // a value the worker stored early is overwritten
    window->StartUpdateDisplay();
    EXPECT_TRUE(window->timer(gui::TimerId::UpdateStart).IsRunning());
    tick(gui::TimerId::UpdateStart);
    EXPECT_TRUE(progress().IsShown());
    EXPECT_EQ(progress().text(), "Start upgrading... 0%");
    EXPECT_EQ(progress().barPosition(), 0);
    EXPECT_EQ(state->cells.ProgressValue.load(), 0);
    EXPECT_FALSE(window->timer(gui::TimerId::UpdateStart).IsRunning());
    EXPECT_TRUE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
    EXPECT_EQ(window->timer(gui::TimerId::UpdatePoll).GetInterval(), 10);
}

TEST_F(ProgressDisplay, TimerTwoShowsProgressThenOneTickOfHundredThenCompletion) {
    tick();  // connected: "Update" enabled
    window->StartUpdateDisplay();
    tick(gui::TimerId::UpdateStart);

    state->cells.ProgressCaption.set("Verifying");
    state->cells.ProgressValue = 80;
    tick(gui::TimerId::UpdatePoll);
    EXPECT_EQ(progress().text(), "Verifying 80%");
    EXPECT_EQ(progress().barPosition(), 80);

    state->cells.ProgressValue = 101;
    tick(gui::TimerId::UpdatePoll);
    EXPECT_EQ(progress().text(), "Verifying 100%");
    EXPECT_TRUE(progress().IsShown());
    EXPECT_EQ(state->cells.ProgressValue.load(), 102);
    EXPECT_TRUE(op.messages().empty());

    tick(gui::TimerId::UpdatePoll);
    EXPECT_FALSE(progress().IsShown());
    EXPECT_FALSE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
    ASSERT_EQ(op.messages().size(), 1u);
    EXPECT_EQ(op.messages()[0].message.text, "Upgrade completed.");
    EXPECT_EQ(op.messages()[0].message.title, "");  // the program's name
    EXPECT_EQ(op.messages()[0].message.buttons, MessageButtons::Ok);
    EXPECT_TRUE(control<wxButton>(gui::MainId::Update)->IsEnabled());
}

TEST_F(ProgressDisplay, TimerTwoEndings) {
    struct Case {
        const char* name;
        std::int32_t value;
        bool unplugged;
        const char* message;
        bool updateEnabledAfter;
    };
    const Case cases[] = {
        {"150 is still completion", 150, false, "Upgrade completed.", true},
        {"102 is completion", 102, false, "Upgrade completed.", true},
        // The converter still answers: asked again at once, it brings
        // "Update" back; unplugged, it waits for the next arrival.
        {"above 150 is failure", 151, false, "Upgrade failed！！！", true},
        {"unplugged midway", 50, true, "Upgrade failed！！！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeWindow();
        start("emulator");
        const std::size_t shownBefore = op.messages().size();
        tick();
        window->StartUpdateDisplay();
        tick(gui::TimerId::UpdateStart);

        if (c.unplugged) sim->unplug();
        state->cells.ProgressValue = c.value;
        tick(gui::TimerId::UpdatePoll);

        EXPECT_FALSE(progress().IsShown());
        EXPECT_FALSE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
        ASSERT_EQ(op.messages().size(), shownBefore + 1);
        EXPECT_EQ(op.messages().back().message.text, c.message);
        EXPECT_EQ(control<wxButton>(gui::MainId::Update)->IsEnabled(), c.updateEnabledAfter);
    }
}

TEST_F(ProgressDisplay, NegativeProgressIsShownNotTakenForTheEnd) {
    window->StartUpdateDisplay();
    tick(gui::TimerId::UpdateStart);
    state->cells.ProgressValue = -3;
    tick(gui::TimerId::UpdatePoll);
    EXPECT_TRUE(progress().IsShown());
    EXPECT_EQ(progress().text(), "Upgrade by -3%");
    EXPECT_TRUE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
    EXPECT_TRUE(op.messages().empty());
}

// A box without a title of its own shows the program's name; the text goes
// through as UTF-8.
TEST(WxOperatorBoxes, UntitledBoxShowsTheProgramName) {
    gui::WxOperator op("ZorvanC_V1");
    class ExpectFailedBox : public wxExpectModalBase<wxMessageDialog, ExpectFailedBox> {
    protected:
        int OnInvoked(wxMessageDialog* box) const override {
            EXPECT_EQ(box->GetMessage(), wxString::FromUTF8("Upgrade failed！！！"));
            EXPECT_EQ(box->GetTitle(), "ZorvanC_V1");
            return wxID_OK;
        }
    };
    wxTEST_DIALOG(op.tell("Upgrade failed！！！"), ExpectFailedBox());

    wxTEST_DIALOG(EXPECT_FALSE(op.askYesNo("Update?", "Own title")),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("question"));
}

}  // namespace
}  // namespace cv1::test
