#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "converter/flash_controller.h"
#include "flash_sequences.h"
#include "bus_fixture.h"

namespace cv1::test {
namespace {

using Kind = sim::BusTransaction::Kind;

class ConverterBusTest : public BusFixture {};

TEST_F(ConverterBusTest, SingleTransfersHaveTheirShapes) {
    bus.WriteRegister(0xFF, 0xE0);
    std::uint8_t three[3] = {};
    bus.ReadRegisters(0x81, three);
    bus.WriteThenReadByte(0x5F, 0x01);
    const Bytes page(32, 0xA5);
    bus.WriteDataPort(page);

    const auto trace = bridge.i2cTrace();
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0].write, (Bytes{0x9E, 0xFF, 0xE0}));
    EXPECT_TRUE(trace[0].read.empty());
    EXPECT_EQ(trace[1].write, (Bytes{0x9E, 0x81}));
    EXPECT_EQ(trace[1].read.size(), 3u);
    EXPECT_EQ(trace[2].write, (Bytes{0x9E, 0x5F, 0x01}));
    EXPECT_EQ(trace[2].read.size(), 1u);
    ASSERT_EQ(trace[3].write.size(), 34u);
    EXPECT_EQ(Bytes(trace[3].write.begin(), trace[3].write.begin() + 2), (Bytes{0x9E, 0x59}));
    EXPECT_TRUE(std::all_of(trace[3].write.begin() + 2, trace[3].write.end(), [](auto b) { return b == 0xA5; }));
}

TEST_F(ConverterBusTest, ReadsReturnTheConverterRegisters) {
    bridge.converter().setRegister(0xE0, 0x81, 1);
    bridge.converter().setRegister(0xE0, 0x83, 5);
    std::uint8_t three[3] = {9, 9, 9};
    bus.ReadRegisters(0x81, three);
    EXPECT_EQ(Bytes(three, three + 3), (Bytes{1, 0, 5}));
}

TEST_F(ConverterBusTest, NothingReachesTheBridgeWhileChipVersionIsZero) {
    cells.ChipVersion = 0;
    cells.ProgressValue = 42;
    ProgressCellSink progress(cells.ProgressValue);
    std::uint8_t destination[8];
    std::fill(std::begin(destination), std::end(destination), 0xAA);

    bus.WriteRegister(0xFF, 0xE0);
    bus.ReadRegisters(0x81, std::span(destination, 3));
    EXPECT_EQ(bus.WriteThenReadByte(0x5F, 0x01), 0);
    bus.WriteDataPort(Bytes(32, 0));
    FlashController(bus).readBlock(0, destination, progress);

    EXPECT_TRUE(bridge.i2cTrace().empty());
    EXPECT_TRUE(std::all_of(std::begin(destination), std::end(destination), [](auto b) { return b == 0xAA; }));
    EXPECT_EQ(cells.ProgressValue, 42);

    // The reset line is a pin of the bridge, not an I2C transfer: still driven.
    bus.SetResetLine(0);
    EXPECT_EQ(bridge.pins() & 0x400, 0u);
}

// Every transfer the bridge could not do is counted, a flash read's last
// chunk too.
TEST(ConverterBusCounting, CountsTheTransfersNobodyAnswered) {
    VirtualClock clock;
    sim::SimOptions options;
    options.unplugAfter = 1 + 15 + 9;  // one write, the flash opening, the chunk's address
    sim::SimBridge bridge(options, clock);
    StateCells cells;
    ConverterBus bus(bridge, cells, clock);
    bridge.CH341OpenDevice(0);
    cells.ChipVersion = bridge.CH341GetVerIC(0);

    bus.WriteRegister(0xFF, 0xE0);
    EXPECT_EQ(bus.unansweredTransfers(), 0u);
    Bytes destination(32);
    RecordingProgress progress;
    FlashController(bus).readBlock(0, destination, progress);
    EXPECT_EQ(bus.unansweredTransfers(), 1u);
    bus.WriteRegister(0xFF, 0xE0);
    EXPECT_EQ(bus.unansweredTransfers(), 2u);
}

// Once the bridge has told of its removal, a hold sends it nothing more:
// every access is skipped and counted as unanswered, a flash read stops, the
// reset line is refused. A removal before the hold counts as well, until the
// bridge arrives again; outside a hold single transfers go out as before.
TEST(ConverterBusGoneBridge, AHoldSendsNothingAfterTheRemoval) {
    struct Case {
        const char* name;
        bool removedBeforeTheHold;
        bool arrivedAgain;
        bool gone;
    };
    for (const Case c : {Case{"removed during the hold", false, false, true},
                         Case{"removed before the hold", true, false, true},
                         Case{"removed and arrived again before the hold", true, true, false}}) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        sim::SimBridge bridge({}, clock);
        StateCells cells;
        ConverterBus bus(bridge, cells, clock);
        bridge.CH341SetDeviceNotify(0, [&cells](std::uint32_t event) { OnDeviceNotify(cells, event); });
        bridge.CH341OpenDevice(0);
        cells.ChipVersion = bridge.CH341GetVerIC(0);
        cells.DeviceNotifyState = DeviceEvent::Arrived;
        const auto removal = [&] {
            bridge.unplug();
            if (c.arrivedAgain) {
                bridge.plug();
                bridge.CH341OpenDevice(0);
            }
        };
        if (c.removedBeforeTheHold) removal();
        bridge.clearTrace();

        auto hold = bus.exclusive();
        if (!c.removedBeforeTheHold) {
            bus.WriteRegister(0xFF, 0xE0);
            EXPECT_FALSE(bus.bridgeWentAway());
            removal();
            bridge.clearTrace();
        }
        EXPECT_EQ(bus.bridgeWentAway(), c.gone);
        const std::uint64_t before = bus.unansweredTransfers();
        bus.WriteRegister(0xFF, 0xE0);
        Bytes destination(0x400, 0xAA);
        RecordingProgress progress;
        FlashController(bus).readBlock(0, destination, progress);
        const bool pinsSet = bus.SetResetLine(1);
        if (c.gone) {
            EXPECT_TRUE(bridge.trace().empty());
            EXPECT_EQ(bus.unansweredTransfers() - before, 1u + 15u) << "the write and the flash opening";
            EXPECT_TRUE(progress.values.empty()) << "the read went on without a bridge";
            EXPECT_FALSE(pinsSet);
        } else {
            EXPECT_EQ(bus.unansweredTransfers(), before);
            EXPECT_TRUE(pinsSet);
        }
        hold.unlock();
        EXPECT_FALSE(bus.bridgeWentAway()) << "outside a hold";
    }
}

TEST_F(ConverterBusTest, ResetPulseDrivesOnlyPinTenAndWaitsTenMilliseconds) {
    const std::uint32_t otherPins = bridge.pins() & ~0x400u;
    bus.ResetPulse(Model::Emulator);

    std::vector<std::uint32_t> outputs;
    for (const auto& t : bridge.trace())
        if (t.kind == Kind::SetOutput) outputs.push_back(t.value);
    EXPECT_EQ(outputs, (std::vector<std::uint32_t>{otherPins, otherPins | 0x400}));
    EXPECT_EQ(clock.waits, (std::vector<std::uint32_t>{10}));
    EXPECT_EQ(bridge.converter().restarts(), 1u);
}

TEST_F(ConverterBusTest, ResetPulseMarksTheSplitterStudyPreparationPending) {
    bus.ResetPulse(Model::Emulator);
    EXPECT_EQ(cells.StudyPrepPending, 0);
    bus.ResetPulse(Model::Split);
    EXPECT_EQ(cells.StudyPrepPending, 1);
}

TEST_F(ConverterBusTest, ExclusiveSequenceIsNotInterleavedByAnotherThread) {
    std::atomic<bool> otherStarted{false};
    std::thread other;
    {
        auto lock = bus.exclusive();
        other = std::thread([&] {
            otherStarted = true;
            bus.WriteRegister(0x10, 0x99);
        });
        while (!otherStarted) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) bus.WriteRegister(0x20, static_cast<std::uint8_t>(i));
    }
    other.join();
    const auto writes = i2cWrites();
    ASSERT_EQ(writes.size(), 201u);
    EXPECT_EQ(writes.back(), (Bytes{0x9E, 0x10, 0x99}));
}

}  // namespace
}  // namespace cv1::test
