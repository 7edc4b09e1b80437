// Timer 0 as the operator sees it, one row per connection change: plug and
// unplug events from the simulated bridge, the indicator's caption and colour,
// "Update", the title with the firmware version and the model it reveals.

#include <wx/button.h>

#include <vector>

#include "backends/make_bridge.h"
#include "gui/unusable_bridge.h"
#include "gui_fixture.h"

namespace cv1::test {
namespace {

const wxColour Black(0, 0, 0);
const wxColour Blue(0, 0, 255);
const wxColour Red(192, 0, 0);

const char* const Title = "Zorvan USB V2.10";
const char* const EmulatorTitle = "Zorvan USB V2.10   <V01.02.0A.00.00.>";
const char* const SplitTitle = "Zorvan USB V2.10  <V105>";
// What the window says beside "Connect": the doctor's words for the check
// that fails.
const char* const SilentReason =
    "The bridge gives no chip version.\nUnplug the bridge and plug it in again; if it stays silent, try another USB "
    "port or cable.\ncv1 doctor checks the bridge step by step.";
// Set on the indicator before a tick that must leave it alone.
const char* const Marker = "marker";

enum class Step {
    Tick,
    Unplug,
    Plug,                // the trace starts afresh with it
    ArrivalEvent,        // the event came, but nothing answers
    RemovalPending,      // the event before a removal
    ListShowsSplit,      // the model list disagrees with what will connect
    SpeedChosen,         // the third speed, before connecting
    Mark,                // the marker on the indicator, the trace cleared
};

struct Change {
    const char* name;
    const char* words;
    std::vector<Step> steps;
    // The display after the last step.
    const char* caption;
    wxColour colour;
    bool updateEnabled;
    const char* title;
    DeviceEvent notify;  // the last device event the window took in
    int connected;
    int studyPrepPending;
    // Only where a converter answered: the model its version reveals and the
    // bus speed it was opened with.
    const char* modelShown = nullptr;
    Model model = Model::Emulator;
    std::uint32_t streamMode = 0;
    bool reloadsTheBridge = false;  // the arrival reopened it behind a fresh library
    bool quiet = false;             // not a call to the bridge since the marker
};

using enum Step;

const Change Changes[] = {
    {"emulator present at start: the version decides the model, not the list", "emulator", {ListShowsSplit, Tick},
     "Connected 2", Blue, true, EmulatorTitle, DeviceEvent::Arrived, 1, 1, "DP Emulator", Model::Emulator, 1},
    {"split present at start: the decimal caption, at the speed chosen before", "split", {SpeedChosen, Tick},
     "Connected 2", Blue, true, SplitTitle, DeviceEvent::Arrived, 1, 1, "DP Split", Model::Split, 2},
    {"no device at start: connect dots, the title kept", "absent", {Tick},
     "Connect...", Black, false, Title, DeviceEvent::Removed, 0, 0},
    {"an arrival without an answering bridge: connect, Update enabled", "absent", {Tick, ArrivalEvent, Tick},
     "Connect", Black, true, Title, DeviceEvent::Arrived, 0, 0},
    {"removal pending: nothing visible", "emulator", {Tick, RemovalPending, Tick},
     "Connected 2", Blue, true, EmulatorTitle, DeviceEvent::RemovePending, 1, 1},
    {"removed: the version leaves the title with the converter", "emulator",
     {Tick, RemovalPending, Tick, Unplug, Tick},
     "Connect...", Black, false, Title, DeviceEvent::Removed, 0, 0},
    {"a bridge plugged in but silent at start: connect without dots, Update enabled", "emulator,silent", {Tick},
     "Connect", Black, true, Title, DeviceEvent::Arrived, 0, 0},
    {"arrived again", "emulator", {Tick, RemovalPending, Tick, Unplug, Tick, Plug, Tick},
     "Connected 2", Blue, true, EmulatorTitle, DeviceEvent::Arrived, 1, 1, "DP Emulator", Model::Emulator, 1, true},
    {"unplugged and plugged in again between two ticks: no change", "emulator", {Tick, Unplug, Plug, Mark, Tick},
     Marker, Blue, true, EmulatorTitle, DeviceEvent::Arrived, 1, 1, nullptr, Model::Emulator, 0, false, true},
    {"a bridge without a converter: its own caption, the model list and the title as they were",
     "emulator,no-converter", {ListShowsSplit, Tick},
     "No converter", Red, true, Title, DeviceEvent::Arrived, 1, 1, "DP Split", Model::Emulator, 1},
    {"a converter without firmware: its own caption, no model taken from the blank registers",
     "split,blank-flash", {SpeedChosen, Tick},
     "No firmware", Red, true, Title, DeviceEvent::Arrived, 1, 1, "DP Emulator", Model::Emulator, 2},
    {"the same state again: nothing done", "absent", {Tick, Mark, Tick},
     Marker, Black, false, Title, DeviceEvent::Removed, 0, 0, nullptr, Model::Emulator, 0, false, true},
};

class ConnectionDisplay : public MainWindowFixture {
protected:
    void run(Step step) {
        switch (step) {
            case Tick: tick(); break;
            case Unplug: sim->unplug(); break;
            case Plug:
                sim->clearTrace();
                sim->plug();
                break;
            case ArrivalEvent: OnDeviceNotify(state->cells, 3); break;
            case RemovalPending: OnDeviceNotify(state->cells, 1); break;
            case ListShowsSplit: control<wxChoice>(gui::MainId::Model)->SetSelection(0); break;
            case SpeedChosen: select(gui::MainId::Speed, 2); break;
            case Mark:
                control<wxButton>(gui::MainId::Indicator)->SetLabel(Marker);
                sim->clearTrace();
                break;
        }
    }

    bool bridgeReloaded() {
        for (const auto& t : sim->trace())
            if (t.kind == sim::BusTransaction::Kind::Reload) return true;
        return false;
    }
};

TEST_F(ConnectionDisplay, EveryConnectionChangeShowsAsTheOperatorExpects) {
    for (const Change& change : Changes) {
        SCOPED_TRACE(change.name);
        const std::size_t shownBefore = op.messages().size();
        closeWindow();
        start(change.words);
        for (Step step : change.steps) run(step);

        const wxButton* indicator = control<wxButton>(gui::MainId::Indicator);
        EXPECT_EQ(indicator->GetLabel(), change.caption);
        EXPECT_EQ(indicator->GetForegroundColour(), change.colour);
        EXPECT_EQ(control<wxButton>(gui::MainId::Update)->IsEnabled(), change.updateEnabled);
        EXPECT_EQ(window->GetTitle().utf8_string(), change.title);
        EXPECT_EQ(window->LastNotifyState(), change.notify);
        EXPECT_EQ(state->cells.ConverterConnected.load(), change.connected);
        EXPECT_EQ(state->cells.StudyPrepPending.load(), change.studyPrepPending);
        if (change.modelShown != nullptr) {
            EXPECT_EQ(control<wxChoice>(gui::MainId::Model)->GetStringSelection(), change.modelShown);
            EXPECT_EQ(state->cells.ModelFlag.load(), change.model);
            EXPECT_EQ(sim->streamMode(), change.streamMode);
        }
        if (change.reloadsTheBridge) {
            EXPECT_TRUE(bridgeReloaded());
        }
        if (change.quiet) {
            EXPECT_TRUE(sim->trace().empty());
        }
        // Only a converter without firmware and a bridge that does not answer
        // are told about, once, with what to do; the reason stays on the
        // indicator's tool tip.
        const auto shown = op.messages();
        const bool noFirmware = std::string(change.caption) == "No firmware";
        const bool silent = std::string(change.caption) == "Connect";
        ASSERT_EQ(shown.size(), shownBefore + (noFirmware || silent ? 1u : 0u));
        if (noFirmware) {
            EXPECT_EQ(shown.back().message.text, NoFirmwareText);
        }
        if (silent) {
            EXPECT_EQ(shown.back().message.text, SilentReason);
            EXPECT_EQ(indicator->GetToolTipText().utf8_string(), SilentReason);
        } else {
            EXPECT_EQ(indicator->GetToolTipText(), "");
        }
    }
}

// A window program has no terminal to read: why no bridge answers reaches
// the window, in a box once and on the indicator's tool tip.
TEST(ConnectionReasons, ABridgeThatCannotBeReachedSaysWhyInTheWindow) {
    struct Case {
        const char* name;
        const char* bridge;        // a --bridge value, or null for one the program could not use
        const char* problem;       // why the program could not use it
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"a bridge library that is not there", "lib:/no/such/folder/libch341.so", "",
         {"The bridge library /no/such/folder/libch341.so", "Check the path and that the library's bitness",
          "cv1 doctor checks the bridge step by step."}},
        {"a --bridge value the program could not use", nullptr, "The bridge given with --bridge cannot be used: x.",
         {"The bridge given with --bridge cannot be used: x."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedOperator op;
        std::unique_ptr<gui::AppState> state;
        if (c.bridge != nullptr) {
            const BridgeChoice choice = parseBridgeChoice(c.bridge);
            ClockedBridge made = makeClockedBridge(choice);
            state = std::make_unique<gui::AppState>(std::move(made.bridge), std::move(made.clock));
            state->Choice = choice;
        } else {
            state = std::make_unique<gui::AppState>(std::make_unique<gui::UnusableBridge>(c.problem),
                                                    std::make_unique<VirtualClock>());
            state->BridgeProblem = c.problem;
        }
        auto* window = new gui::CZorvanCV1Dlg(*state, op);
        for (int i = 0; i < 2; ++i) {
            wxTimerEvent tick(window->timer(gui::TimerId::Connection));
            window->GetEventHandler()->ProcessEvent(tick);
        }
        auto* indicator = window->control<wxButton>(gui::MainId::Indicator);
        EXPECT_EQ(indicator->GetLabel(), "Connect...");
        const auto shown = op.messages();
        ASSERT_EQ(shown.size(), 1u) << "told once";
        for (const std::string& part : c.says) EXPECT_NE(shown[0].message.text.find(part), std::string::npos) << shown[0].message.text;
        EXPECT_EQ(indicator->GetToolTipText().utf8_string(), shown[0].message.text);
        window->Destroy();
        wxTheApp->ProcessIdle();
    }
}

}  // namespace
}  // namespace cv1::test
