// Timer 0 as the operator sees it: plug and unplug events from the simulated
// bridge, the indicator's caption and colour, "Update", the title with the
// firmware version and the model it reveals.

#include <wx/button.h>

#include "gui_fixture.h"

namespace cv1::test {
namespace {

const wxColour Black(0, 0, 0);
const wxColour Blue(0, 0, 255);

class ConnectionDisplay : public MainWindowFixture {
protected:
    wxButton* indicator() { return control<wxButton>(gui::MainId::Indicator); }
    bool updateEnabled() { return control<wxButton>(gui::MainId::Update)->IsEnabled(); }
    std::string title() { return window->GetTitle().utf8_string(); }

    void expectIndicator(const char* caption, const wxColour& colour) {
        EXPECT_EQ(indicator()->GetLabel(), caption);
        EXPECT_EQ(indicator()->GetForegroundColour(), colour);
    }
};

TEST_F(ConnectionDisplay, EmulatorPresentAtStartConnectsOnTheFirstTick) {
    start("emulator");
    control<wxChoice>(gui::MainId::Model)->SetSelection(0);  // the version decides, not the list
    tick();
    expectIndicator("Connected 2", Blue);
    EXPECT_TRUE(updateEnabled());
    EXPECT_EQ(title(), "Zorvan USB V2.10   <V01.02.0A.00.00.>");
    EXPECT_EQ(control<wxChoice>(gui::MainId::Model)->GetStringSelection(), "DP Emulator");
    EXPECT_EQ(state->cells.ModelFlag.load(), Model::Emulator);
    EXPECT_EQ(sim->streamMode(), 1u);  // the 100 kHz default
    EXPECT_EQ(state->cells.ConverterConnected.load(), 1);
    EXPECT_EQ(state->cells.StudyPrepPending.load(), 1);
    EXPECT_EQ(window->LastNotifyState(), DeviceEvent::Arrived);
}

TEST_F(ConnectionDisplay, SplitGetsTheDecimalCaptionAndSwitchesTheModel) {
    start("split");
    select(gui::MainId::Speed, 2);
    tick();
    expectIndicator("Connected 2", Blue);
    EXPECT_EQ(title(), "Zorvan USB V2.10  <V105>");
    EXPECT_EQ(control<wxChoice>(gui::MainId::Model)->GetStringSelection(), "DP Split");
    EXPECT_EQ(state->cells.ModelFlag.load(), Model::Split);
    EXPECT_EQ(sim->streamMode(), 2u);  // the speed chosen before connecting
}

TEST_F(ConnectionDisplay, NoDeviceAtStartShowsConnectDotsAndKeepsTheTitle) {
    start("absent");
    tick();
    expectIndicator("Connect...", Black);
    EXPECT_FALSE(updateEnabled());
    EXPECT_EQ(title(), "Zorvan USB V2.10");
    EXPECT_EQ(window->LastNotifyState(), DeviceEvent::Removed);
}

TEST_F(ConnectionDisplay, ArrivalWithoutAnAnsweringBridgeShowsConnectAndEnablesUpdate) {
    start("absent");
    tick();
    OnDeviceNotify(state->cells, 3);  // the event came, but nothing answers
    tick();
    expectIndicator("Connect", Black);
    EXPECT_TRUE(updateEnabled());
    EXPECT_EQ(title(), "Zorvan USB V2.10");
    EXPECT_EQ(state->cells.ConverterConnected.load(), 0);
}

// The state table: arrived, removal pending, removed, arrived again.
TEST_F(ConnectionDisplay, FollowsUnplugAndReplug) {
    start("emulator");
    tick();
    const std::string versionTitle = title();

    OnDeviceNotify(state->cells, 1);  // removal pending: nothing visible
    tick();
    expectIndicator("Connected 2", Blue);
    EXPECT_TRUE(updateEnabled());
    EXPECT_EQ(window->LastNotifyState(), DeviceEvent::RemovePending);

    sim->unplug();
    tick();
    expectIndicator("Connect...", Black);
    EXPECT_FALSE(updateEnabled());
    EXPECT_EQ(state->cells.ConverterConnected.load(), 0);
    EXPECT_EQ(state->cells.StudyPrepPending.load(), 0);
    EXPECT_EQ(title(), versionTitle);  // the last version stays until a new arrival
    EXPECT_EQ(window->LastNotifyState(), DeviceEvent::Removed);

    sim->clearTrace();
    sim->plug();
    tick();
    expectIndicator("Connected 2", Blue);
    EXPECT_TRUE(updateEnabled());
    EXPECT_EQ(title(), versionTitle);
    // The arrival reopens the bridge behind a fresh library.
    bool reloaded = false;
    for (const auto& t : sim->trace()) reloaded |= t.kind == sim::BusTransaction::Kind::Reload;
    EXPECT_TRUE(reloaded);
}

TEST_F(ConnectionDisplay, UnplugAndReplugBetweenTwoTicksIsNoChange) {
    start("emulator");
    tick();
    sim->unplug();
    sim->plug();
    sim->clearTrace();
    indicator()->SetLabel("marker");
    tick();
    EXPECT_TRUE(sim->trace().empty());
    EXPECT_EQ(indicator()->GetLabel(), "marker");
    EXPECT_EQ(window->LastNotifyState(), DeviceEvent::Arrived);
}

TEST_F(ConnectionDisplay, SameStateAgainDoesNothing) {
    start("absent");
    tick();
    indicator()->SetLabel("marker");
    tick();
    EXPECT_EQ(indicator()->GetLabel(), "marker");
}

}  // namespace
}  // namespace cv1::test
