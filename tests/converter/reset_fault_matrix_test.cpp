// The reset pulse under every fault that can reach it: no bridge, a bridge
// that is plugged in but answers nothing, a bridge that refuses its pins, and
// the bridge unplugged before the pulse or while the line is low. Each must
// report failure and leave the converter un-reset; where unplugging was the
// only fault, a re-plugged bridge finds the converter running and a new pulse,
// from another thread, resets it.
//
// Left out on purpose: the flash and EDID faults (busy, flip, edid-never-ready,
// edid-timeout) and unplug-after=N, which counts I2C transactions: the pulse
// drives a bridge pin and sends no I2C.

#include <gtest/gtest.h>

#include <thread>

#include "bus_fixture.h"
#include "clock_with_hook.h"

namespace cv1::test {
namespace {

struct ResetCell {
    const char* name;
    const char* words;
    enum class Unplug { Never, BeforeThePulse, WhileTheLineIsLow } unplug = Unplug::Never;
};
void PrintTo(const ResetCell& c, std::ostream* os) { *os << c.name; }

class ResetFaultMatrix : public BusFixture, public ::testing::WithParamInterface<ResetCell> {
protected:
    ResetFaultMatrix() : BusFixture(sim::parseSimOptions(GetParam().words)) {
        bridge.CH341SetDeviceNotify(0, [this](std::uint32_t event) { OnDeviceNotify(cells, event); });
    }

    bool lineHigh() const { return (bridge.pins() & sim::SimBridge::ResetPin) != 0; }

    ClockWithHook hookedClock{clock};
    ConverterBus hookedBus{bridge, cells, hookedClock};
};

TEST_P(ResetFaultMatrix, ReportsFailureAndLeavesTheConverterRunning) {
    const ResetCell& cell = GetParam();
    const Model model = sim::parseSimOptions(cell.words).model;
    if (cell.unplug == ResetCell::Unplug::BeforeThePulse) bridge.unplug();
    if (cell.unplug == ResetCell::Unplug::WhileTheLineIsLow) {
        hookedClock.atNextWait = [this] {
            ASSERT_FALSE(lineHigh()) << "the wait comes before the line is low";
            bridge.unplug();
        };
    }

    EXPECT_FALSE(hookedBus.ResetPulse(model));
    if (cell.unplug == ResetCell::Unplug::WhileTheLineIsLow) {
        EXPECT_FALSE(hookedClock.atNextWait) << "the pulse never waited";
    }
    EXPECT_EQ(bridge.converter().restarts(), 0u);
    if (cell.unplug == ResetCell::Unplug::Never) {
        EXPECT_TRUE(lineHigh());
        return;
    }
    bridge.plug();
    bridge.CH341OpenDevice(0);
    EXPECT_TRUE(lineHigh());
    std::uint8_t version[1] = {0xEE};
    bus.ReadRegisters(0x89, version);
    EXPECT_TRUE(bridge.i2cTrace().back().acknowledged) << "the converter was left in reset";
    const std::uint32_t restartsBefore = bridge.converter().restarts();
    bool pulsed = false;
    std::thread([&] { pulsed = bus.ResetPulse(model); }).join();
    EXPECT_TRUE(pulsed);
    EXPECT_EQ(bridge.converter().restarts(), restartsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ResetFaultMatrix,
    ::testing::Values(ResetCell{"NoBridge", "split,absent"}, ResetCell{"SilentBridge", "emulator,silent"},
                      ResetCell{"PinsRefused", "split,pins-refused"},
                      ResetCell{"UnpluggedBeforeThePulse", "emulator", ResetCell::Unplug::BeforeThePulse},
                      ResetCell{"UnpluggedWhileTheLineIsLowSplit", "split", ResetCell::Unplug::WhileTheLineIsLow},
                      ResetCell{"UnpluggedWhileTheLineIsLowEmulator", "emulator", ResetCell::Unplug::WhileTheLineIsLow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv1::test
