/*
 * Runs a ConnectionMonitor against a simulated bridge and checks what each tick makes of the
 * latest device event. Start-up and OnDeviceNotify write that event into the shared state cells;
 * tick compares it with the state it last saw and, when they differ, returns a ConnectionChange
 * and updates the cells. The tests therefore look in three places: the returned change, the cells
 * and the bridge's call trace. A test that judges one tick by its trace clears the trace just
 * before it, so that earlier calls don't count.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "converter/connection_monitor.h"
#include "bus_fixture.h"

namespace cv1::test {
namespace {

using Kind = sim::BusTransaction::Kind;
using Colour = IndicatorLook::Colour;

class ConnectionMonitorTest : public BusFixture {
protected:
    explicit ConnectionMonitorTest(sim::SimOptions options = {}) : BusFixture(options) {
        cells.ChipVersion = 0;  // as before start-up
        // Runs after the monitor member is built, since member initialisers come before the
        // constructor body; the first tick thus still finds the start-up state new.
        StartBridge(bus);
    }

    // Keeps the calls in order but drops the I2C transfers, so an expected list doesn't depend on
    // how many registers a tick reads.
    std::vector<Kind> callKinds() const {
        std::vector<Kind> kinds;
        for (const auto& t : bridge.trace())
            if (t.kind != Kind::StreamI2C) kinds.push_back(t.kind);
        return kinds;
    }

    ConnectionMonitor monitor{bus, "Zorvan USB V2.10"};
};

TEST_F(ConnectionMonitorTest, StartUpWithABridgeMarksItArrivedSoTheFirstTickConnects) {
    EXPECT_EQ(cells.ChipVersion, sim::SimBridge::ChipVersionAnswer);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Arrived);
    bridge.clearTrace();

    const ConnectionChange change = monitor.tick(1);

    EXPECT_TRUE(change.acted);
    ASSERT_TRUE(change.indicator);
    EXPECT_EQ(change.indicator->caption, "Connected 2");
    EXPECT_EQ(change.indicator->colour, Colour::Blue);
    EXPECT_EQ(change.updateEnabled, true);
    EXPECT_EQ(change.caption, "Zorvan USB V2.10   <V01.02.0A.00.00.>");
    EXPECT_EQ(change.model, Model::Emulator);
    EXPECT_EQ(cells.ConverterConnected, 1);
    EXPECT_EQ(cells.StudyPrepPending, 1);
    EXPECT_EQ(monitor.lastNotifyState(), DeviceEvent::Arrived);
    // The bridge is closed, reloaded and opened again before anything else, and
    // the 100 kHz default is applied before the version is read.
    const std::vector<Kind> expected{Kind::CloseDevice, Kind::Reload, Kind::OpenDevice, Kind::GetVerIC, Kind::SetStream};
    EXPECT_EQ(callKinds(), expected);
    EXPECT_EQ(bridge.streamMode(), 1u);
    // One copy of the trace, so that both iterators below belong to the same container and can be
    // compared.
    const auto trace = bridge.trace();
    const auto speed = std::find_if(trace.begin(), trace.end(), [](const auto& t) { return t.kind == Kind::SetStream; });
    const auto firstTransfer =
        std::find_if(trace.begin(), trace.end(), [](const auto& t) { return t.kind == Kind::StreamI2C; });
    // Without a transfer the search returns end(), and the order check below would pass although
    // no version was read.
    ASSERT_NE(firstTransfer, trace.end());
    EXPECT_LT(speed, firstTransfer) << "the version was read before the speed was applied";
}

TEST_F(ConnectionMonitorTest, OnlyAChangedStateActs) {
    monitor.tick(1);
    bridge.clearTrace();
    const ConnectionChange again = monitor.tick(1);
    EXPECT_FALSE(again.acted);
    EXPECT_FALSE(again.indicator);
    EXPECT_TRUE(bridge.trace().empty());
}

// The cell holds only the latest event: the replug overwrites the removal before a tick sees it,
// so the state equals the last one and the bridge is not reopened.
TEST_F(ConnectionMonitorTest, UnplugAndReplugBetweenTwoTicksIsNoChange) {
    monitor.tick(1);
    bridge.unplug();
    bridge.plug();
    bridge.clearTrace();
    EXPECT_FALSE(monitor.tick(1).acted);
    EXPECT_TRUE(bridge.trace().empty());
}

TEST_F(ConnectionMonitorTest, RemovalShowsConnectAndDisablesUpdate) {
    monitor.tick(1);
    bridge.unplug();
    const ConnectionChange change = monitor.tick(1);
    ASSERT_TRUE(change.indicator);
    EXPECT_EQ(change.indicator->caption, "Connect...");
    EXPECT_EQ(change.indicator->colour, Colour::Black);
    EXPECT_EQ(change.updateEnabled, false);
    EXPECT_EQ(change.caption, "Zorvan USB V2.10");  // no version beside "Connect..."
    EXPECT_EQ(cells.ConverterConnected, 0);
    EXPECT_EQ(cells.StudyPrepPending, 0);
}

// The state table: each row is the event the tick sees after the previous one.
struct Transition {
    DeviceEvent seen;
    // True where the state differs from the row before, even if nothing visible changes, as for
    // RemovePending.
    bool acts;
    const char* indicator;  // null: nothing visible changes
};

// One monitor goes through all rows, so their order matters: Removed acts after Arrived but not
// after another Removed.
TEST_F(ConnectionMonitorTest, FollowsTheStateTable) {
    const Transition table[] = {
        {DeviceEvent::Arrived, true, "Connected 2"},  {DeviceEvent::RemovePending, true, nullptr},
        {DeviceEvent::Removed, true, "Connect..."},   {DeviceEvent::Arrived, true, "Connected 2"},
        {DeviceEvent::Removed, true, "Connect..."},   {DeviceEvent::Removed, false, nullptr},
        {DeviceEvent::RemovePending, true, nullptr},  {DeviceEvent::Arrived, true, "Connected 2"},
        {DeviceEvent::Arrived, false, nullptr},
    };
    for (const Transition& row : table) {
        // Only the cell changes here; the simulated bridge stays plugged in, so each Arrived row
        // can connect again.
        OnDeviceNotify(cells, eventCode(row.seen));
        const ConnectionChange change = monitor.tick(1);
        EXPECT_EQ(change.acted, row.acts) << "event " << eventCode(row.seen);
        if (row.indicator != nullptr) {
            ASSERT_TRUE(change.indicator) << "event " << eventCode(row.seen);
            EXPECT_EQ(change.indicator->caption, row.indicator);
        } else {
            EXPECT_FALSE(change.indicator) << "event " << eventCode(row.seen);
        }
        EXPECT_EQ(monitor.lastNotifyState(), row.seen);
    }
}

TEST(DeviceNotify, StoresOnlyRemovedPendingAndArrived) {
    StateCells cells;
    // Only 2 is stored, as Arrived; 4 and 255 follow it to show that an unknown code leaves the
    // stored state alone.
    for (std::uint32_t event : {3u, 2u, 4u, 255u}) OnDeviceNotify(cells, event);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Arrived);
    OnDeviceNotify(cells, 1);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::RemovePending);
    OnDeviceNotify(cells, 0);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Removed);
}

TEST_F(ConnectionMonitorTest, SplitterSwitchesTheModel) {
    // Set before the tick, which reads the version: with 0x89 to 0x8D at zero, the 1 and the 5
    // below give V105 and the Split model.
    for (std::uint8_t reg = 0x89; reg <= 0x8D; ++reg) bridge.converter().setRegister(0xE0, reg, 0);
    bridge.converter().setRegister(0xE0, 0x81, 1);
    bridge.converter().setRegister(0xE0, 0x83, 5);
    const ConnectionChange change = monitor.tick(1);
    EXPECT_EQ(change.caption, "Zorvan USB V2.10  <V105>");
    EXPECT_EQ(change.model, Model::Split);
}

TEST_F(ConnectionMonitorTest, SpeedIsAppliedOnlyWhileABridgeAnswers) {
    // 6 is binary 110; its two low bits give 2, the stream mode expected below.
    ApplySpeed(bus, 6);  // positions are masked to the two low bits
    EXPECT_EQ(bridge.streamMode(), 2u);
    // A zero ChipVersion alone counts as no bridge: the simulated one is still there, yet no call
    // reaches it.
    cells.ChipVersion = 0;
    bridge.clearTrace();
    ApplySpeed(bus, 3);
    EXPECT_TRUE(bridge.trace().empty());
}

class AbsentBridgeMonitorTest : public ConnectionMonitorTest {
protected:
    AbsentBridgeMonitorTest() : ConnectionMonitorTest(absent()) {}
    // Static because it is called for the base constructor's argument, before the object's bases
    // and members exist.
    static sim::SimOptions absent() {
        sim::SimOptions options;
        options.absent = true;
        return options;
    }
};

TEST_F(AbsentBridgeMonitorTest, NoBridgeAtStartUpShowsConnectDots) {
    EXPECT_EQ(cells.ChipVersion, 0u);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Removed);
    // Removed must also count as a change for a fresh monitor, or the window would get no
    // indicator at start-up.
    const ConnectionChange change = monitor.tick(1);
    ASSERT_TRUE(change.indicator);
    EXPECT_EQ(change.indicator->caption, "Connect...");
    EXPECT_EQ(change.updateEnabled, false);
    EXPECT_EQ(change.caption, "Zorvan USB V2.10");
}

TEST_F(AbsentBridgeMonitorTest, ArrivalWithoutAnAnsweringBridgeShowsConnect) {
    monitor.tick(1);
    // Announces an arrival while the simulated bridge stays absent, so the event and the bridge
    // disagree.
    OnDeviceNotify(cells, eventCode(DeviceEvent::Arrived));
    bridge.clearTrace();
    const ConnectionChange change = monitor.tick(1);
    ASSERT_TRUE(change.indicator);
    EXPECT_EQ(change.indicator->caption, "Connect");
    EXPECT_EQ(change.indicator->colour, Colour::Black);
    EXPECT_EQ(change.updateEnabled, true);
    // Unset, not a caption without a version: this change carries no new caption at all.
    EXPECT_FALSE(change.caption);
    EXPECT_EQ(cells.ConverterConnected, 0);
    EXPECT_TRUE(bridge.i2cTrace().empty());
    const auto trace = bridge.trace();
    EXPECT_TRUE(std::none_of(trace.begin(), trace.end(), [](const auto& t) { return t.kind == Kind::SetStream; }));
}

}  // namespace
}  // namespace cv1::test
