// The mechanism every long device operation runs through: a worker thread,
// disabled windows, progress and messages carried over to the GUI thread in
// order, the worker waiting for the operator's answer.

#include <wx/button.h>
#include <wx/thread.h>

#include <stdexcept>
#include <future>
#include <thread>
#include <variant>

#include "gui_fixture.h"

namespace cv1::test {
namespace {

// What the GUI side of the seam saw, in order, and where.
struct Seen {
    std::string what;
    bool onGuiThread;
    bool mainWindowEnabled;
};

// Stands for the windows: records each call on the GUI side, then passes it
// on to the scripted operator, which answers.
class GuiSide final : public Operator, public cv1::ProgressDisplay {
public:
    GuiSide(ScriptedOperator& script, wxWindow* mainWindow) : script_(script), mainWindow_(mainWindow) {}

    Answer showMessage(const Message& message) override {
        note("message " + message.text);
        if (onMessage) onMessage();
        return script_.showMessage(message);
    }
    std::optional<std::string> chooseFileToOpen(const FileRequest& request) override {
        note("open " + request.title);
        return script_.chooseFileToOpen(request);
    }
    std::optional<ChosenFile> chooseFileToSave(const FileRequest& request) override {
        note("save " + request.title);
        return script_.chooseFileToSave(request);
    }
    void ShowProgress(const std::string& text, std::int32_t percent) override {
        note(ProgressText(text, percent));
    }

    std::vector<Seen> seen;
    std::function<void()> onMessage;

private:
    void note(std::string what) { seen.push_back({std::move(what), wxThread::IsMain(), mainWindow_->IsEnabled()}); }

    ScriptedOperator& script_;
    wxWindow* mainWindow_;
};

class OperationRunner : public MainWindowFixture {
protected:
    void SetUp() override {
        start("emulator");
        window->Show();
        gui = std::make_unique<GuiSide>(op, window);
        runner = std::make_unique<gui::OperationRunner>(*state, *gui, *gui);
    }

    // The converter, as a window handler asks for it before it runs an operation.
    ConverterHold hold() {
        ConverterGrant grant = state->session.arbiter().tryBegin(ConverterWork::Operation);
        EXPECT_TRUE(grant) << grant.refusal;
        return std::move(*grant.hold);
    }

    std::unique_ptr<GuiSide> gui;
    std::unique_ptr<gui::OperationRunner> runner;
};

TEST_F(OperationRunner, ProgressAndMessagesReachTheGuiThreadInOrderWhileWindowsAreDisabled) {
    op.answerNext(Answer::No);
    op.chooseNext("/tmp/edid.bin");
    std::thread::id workerThread;
    bool answer = true;
    std::optional<std::string> path;

    runner->run(hold(), [&](OperationContext& context) {
        workerThread = std::this_thread::get_id();
        for (int percent = 0; percent <= 60; percent += 20) context.progress.ShowProgress("EDID read in progress", percent);
        answer = context.op.askYesNo("Go on?");
        path = context.op.chooseFileToOpen(FileRequest{"Inport Edid", "bin|*.bin||", "", ""});
        context.progress.ShowProgress("EDID read in progress", 100);
        context.progress.ShowProgress("EDID read done", 200);
    });

    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_FALSE(answer);
    EXPECT_EQ(path, "/tmp/edid.bin");
    std::vector<std::string> order;
    for (const Seen& s : gui->seen) {
        order.push_back(s.what);
        EXPECT_TRUE(s.onGuiThread) << s.what;
        EXPECT_FALSE(s.mainWindowEnabled) << s.what;
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "EDID read in progress 0%", "EDID read in progress 20%", "EDID read in progress 40%",
                         "EDID read in progress 60%", "message Go on?", "open Inport Edid",
                         "EDID read in progress 100%", "EDID read done 200%"}));
    EXPECT_TRUE(window->IsEnabled());
    EXPECT_FALSE(state->session.arbiter().busy()) << "the operation still holds the converter";
}

TEST_F(OperationRunner, TheProgressWindowMovesBeforeAMessageMidway) {
    // Progress goes to the real progress window; the operator looks at it
    // when the message comes.
    gui::DialogProgress& progress = window->progressWindow();
    struct Snapshot {
        bool shown;
        int bar;
        wxString text;
    };
    std::optional<Snapshot> atMessage;
    class Observing final : public Operator {
    public:
        Observing(gui::DialogProgress& progress, std::optional<Snapshot>& at) : progress_(progress), at_(at) {}
        Answer showMessage(const Message&) override {
            at_ = Snapshot{progress_.IsShown(), progress_.barPosition(), progress_.text()};
            return Answer::Ok;
        }
        std::optional<std::string> chooseFileToOpen(const FileRequest&) override { return {}; }
        std::optional<ChosenFile> chooseFileToSave(const FileRequest&) override { return {}; }

    private:
        gui::DialogProgress& progress_;
        std::optional<Snapshot>& at_;
    } observing(progress, atMessage);

    gui::OperationRunner windowRunner(*state, observing, progress);
    windowRunner.run(hold(), [](OperationContext& context) {
        context.progress.ShowProgress("EDID update in progress", 10);
        context.progress.ShowProgress("EDID update in progress", 55);
        context.op.tell("Edid Err!!!");
        context.progress.ShowProgress("EDID update in progress", 200);
    });
    ASSERT_TRUE(atMessage.has_value());
    EXPECT_TRUE(atMessage->shown);
    EXPECT_EQ(atMessage->bar, 55);
    EXPECT_EQ(atMessage->text, "EDID update in progress 55%");
    EXPECT_FALSE(progress.IsShown());
}

TEST_F(OperationRunner, AFailureComesBackToTheCallerWithTheWindowsEnabledAgain) {
    EXPECT_THROW(runner->run(hold(), [](OperationContext&) { throw std::runtime_error("bridge gone"); }), std::runtime_error);
    EXPECT_TRUE(window->IsEnabled());
    EXPECT_FALSE(state->session.arbiter().busy()) << "the operation still holds the converter";
    // The next operation runs normally.
    bool ran = false;
    runner->run(hold(), [&](OperationContext&) { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(OperationRunner, WorkerUsesTheSharedBusCellsAndClock) {
    runner->run(hold(), [&](OperationContext& context) {
        EXPECT_EQ(&context.bus, &state->bus);
        EXPECT_EQ(&context.cells, &state->cells);
        EXPECT_EQ(&context.bus.clock(), &state->clock());
        context.bus.clock().sleepMs(25);
    });
    EXPECT_EQ(clock->waits, (std::vector<std::uint32_t>{25}));
}

// The connection monitor keeps still while an operation holds the converter
// and catches up on its next tick afterwards.
TEST_F(OperationRunner, ConnectionTicksWaitForTheOperation) {
    tick();
    ASSERT_EQ(window->LastNotifyState(), DeviceEvent::Arrived);
    std::optional<DeviceEvent> stateDuringOperation;

    window->runner().run(hold(), [&](OperationContext&) {
        // An unplug and a tick on the GUI thread while the worker is busy.
        std::promise<void> ticked;
        wxTheApp->CallAfter([&] {
            sim->unplug();
            tick();
            stateDuringOperation = window->LastNotifyState();
            ticked.set_value();
        });
        ticked.get_future().wait();
    });
    EXPECT_EQ(stateDuringOperation, DeviceEvent::Arrived);
    EXPECT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "Connected 2");

    tick();
    EXPECT_EQ(window->LastNotifyState(), DeviceEvent::Removed);
    EXPECT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "Connect...");
}

}  // namespace
}  // namespace cv1::test
