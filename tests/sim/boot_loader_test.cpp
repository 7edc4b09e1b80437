// The simulated converter's boot loader: the firmware starts at power-up and
// after a reset only from a complete image, whatever the flash holds it
// follows (in memory, in a flash file, after an update cut short), and
// without firmware only the flash controller answers. Also the power cut that
// leaves the bridge in place.

#include <gtest/gtest.h>

#include <array>

#include "boot_loader.h"
#include "converter/flash_controller.h"
#include "converter/register_map.h"
#include "bus_fixture.h"
#include "firmware/crc8.h"
#include "firmware/firmware_images.h"
#include "hex_writer.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

sim::SimOptions simOptions(const std::string& words) { return sim::parseSimOptions(words); }

// Registers 0x89..0x8D, then 0x81..0x83, of bank 0xE0.
Bytes versionRegisters(ConverterBus& bus) {
    Bytes bytes(8, 0xEE);
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.ReadRegisters(0x89, std::span(bytes).first(5));
    bus.ReadRegisters(0x81, std::span(bytes).subspan(5, 3));
    return bytes;
}

// A code bank of made-up firmware, its last byte set apart: the check value
// when `complete`, a wrong one otherwise.
Bytes codeBank(bool complete) {
    Bytes bank = patternBytes(sim::CodeBankSize, 41);
    bank.back() = firmware::Crc8(std::span(bank).first(sim::CodeBankSize - 1));
    if (!complete) bank.back() ^= 0x01;
    return bank;
}

void replaceCodeBank(sim::SimBridge& bridge, const Bytes& bank) {
    bridge.converter().flash().eraseBlock(0x0000);
    bridge.converter().flash().eraseBlock(0x8000);
    bridge.converter().flash().program(0, bank);
}

struct BootCase {
    const char* name;
    const char* words;
    std::optional<bool> completeBank;  // the code bank replaced before the restart
    bool runs;
    Bytes version;  // 0x89..0x8D, 0x81..0x83 after the restart
};
void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

const Bytes EmulatorVersion{0x01, 0x02, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes SplitVersion{0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x05};
const Bytes NoVersion(8, 0x00);

class SimBootLoader : public ::testing::TestWithParam<BootCase> {};

TEST_P(SimBootLoader, StartsTheFirmwareOnlyFromACompleteImage) {
    const BootCase& c = GetParam();
    VirtualClock clock;
    sim::SimBridge bridge(simOptions(c.words), clock);
    StateCells cells;
    ConverterBus bus(bridge, cells, clock);
    bridge.CH341OpenDevice(0);
    cells.ChipVersion = bridge.CH341GetVerIC(0);
    if (c.completeBank) {
        // What the flash holds now counts only from the next restart.
        const bool ranBefore = bridge.converter().firmwareRuns();
        replaceCodeBank(bridge, codeBank(*c.completeBank));
        EXPECT_EQ(bridge.converter().firmwareRuns(), ranBefore);
        bridge.converter().restart(0);
    }
    EXPECT_EQ(bridge.converter().firmwareRuns(), c.runs);
    EXPECT_EQ(versionRegisters(bus), c.version);
    EXPECT_TRUE(bus.answeredSince(0)) << "the boot loader acknowledges as the firmware does";
}

INSTANTIATE_TEST_SUITE_P(
    Flash, SimBootLoader,
    ::testing::Values(BootCase{"EmulatorStandInFirmware", "emulator", {}, true, EmulatorVersion},
                      BootCase{"SplitStandInFirmware", "split", {}, true, SplitVersion},
                      BootCase{"EmulatorBlank", "emulator,blank-flash", {}, false, NoVersion},
                      BootCase{"SplitBlank", "split,blank-flash", {}, false, NoVersion},
                      BootCase{"EmulatorWrongCheckValue", "emulator", false, false, NoVersion},
                      BootCase{"SplitWrongCheckValue", "split", false, false, NoVersion},
                      BootCase{"EmulatorCompleteImage", "emulator,blank-flash", true, true, EmulatorVersion},
                      BootCase{"SplitCompleteImage", "split,blank-flash", true, true, SplitVersion}),
    [](const auto& info) { return std::string(info.param.name); });

// The image the update builds for a "DP Emulator" is one its loader starts.
TEST(SimBootLoaderImages, AnEmulatorUpdateImageIsComplete) {
    VirtualClock clock;
    sim::SimBridge bridge(simOptions("emulator,blank-flash"), clock);
    const Bytes image = firmware::BuildEmulatorImage(HexWriter().block(0, patternBytes(0x9000, 5), 32).end().text());
    replaceCodeBank(bridge, image);
    EXPECT_TRUE(sim::FirmwareImageComplete(bridge.converter().flash()));
    EXPECT_FALSE(sim::FirmwareImageComplete(sim::FlashMemory()));
}

class NoFirmwareWindows : public BusFixture {
protected:
    explicit NoFirmwareWindows(const std::string& words) : BusFixture(simOptions(words)) {}
};

class EmulatorWithout : public NoFirmwareWindows {
protected:
    EmulatorWithout() : NoFirmwareWindows("emulator,blank-flash") {}
};

// The EDID command window's handler never gets ready; the flash controller
// still opens, reads and erases.
TEST_F(EmulatorWithout, OnlyTheFlashControllerAnswers) {
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.WriteRegister(0xEE, 0x00);  // starts the firmware's EDID handler, where there is one
    clock.sleepMs(50);
    std::array<std::uint8_t, 1> ready{0xEE};
    bus.ReadRegisters(0x80, ready);
    EXPECT_EQ(ready[0], 0x00);

    std::array<std::uint8_t, 32> flash{};
    NoProgress progress;
    FlashController(bus).readBlock(0x0000, flash, progress);
    EXPECT_EQ(flash, (std::array<std::uint8_t, 32>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(bus.answeredSince(0));

    // The same steps on a converter whose firmware runs: the handler gets ready.
    VirtualClock otherClock;
    sim::SimBridge running(simOptions("emulator"), otherClock);
    StateCells otherCells;
    ConverterBus otherBus(running, otherCells, otherClock);
    running.CH341OpenDevice(0);
    otherCells.ChipVersion = running.CH341GetVerIC(0);
    otherBus.WriteRegister(Reg::BankSelect, Bank::Main);
    otherBus.WriteRegister(0xEE, 0x00);
    otherClock.sleepMs(50);
    otherBus.ReadRegisters(0x80, ready);
    EXPECT_EQ(ready[0], 0x01);
}

// The splitter's sink window fetches nothing without firmware: after the
// preparation and a block request, where firmware shows the monitor's EDID
// header (00 FF FF ...), the loader's registers stay 0.
TEST(SplitWithout, TheSinkWindowNeverAnswers) {
    for (const bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "blank" : "firmware");
        VirtualClock clock;
        sim::SimBridge bridge(simOptions(blank ? "split,blank-flash" : "split"), clock);
        StateCells cells;
        ConverterBus bus(bridge, cells, clock);
        bridge.CH341OpenDevice(0);
        cells.ChipVersion = bridge.CH341GetVerIC(0);
        bus.WriteRegister(Reg::BankSelect, Bank::Main);
        for (const auto& [value, waitMs] : {std::pair{0xAA, 100}, {0x0A, 200}, {0xBB, 100}, {0x0B, 500}}) {
            bus.WriteRegister(0xB3, static_cast<std::uint8_t>(value));
            clock.sleepMs(static_cast<std::uint32_t>(waitMs));
        }
        bus.WriteRegister(0xB2, 0x00);
        clock.sleepMs(30);
        std::array<std::uint8_t, 2> window{};
        bus.ReadRegisters(0x90, window);
        EXPECT_EQ(window[1], blank ? 0x00 : 0xFF);
    }
}

// The state follows from the flash file: a converter started over a file an
// earlier run left blank stays in its loader; one over a new file runs the
// stand-in firmware; an update cut short and a restart leave no firmware.
TEST(SimBootLoaderFile, FollowsTheFlashFileAcrossRuns) {
    ScratchFolder folder;
    const std::string file = (folder / "flash.bin").string();
    VirtualClock clock;
    {
        sim::SimBridge first(simOptions("split,flash=" + file), clock);
        EXPECT_TRUE(first.converter().firmwareRuns());
        first.converter().flash().eraseBlock(0x8000);  // an update cut short after its erases
        EXPECT_TRUE(first.converter().firmwareRuns());
        first.converter().restart(0);
        EXPECT_FALSE(first.converter().firmwareRuns());
    }
    sim::SimBridge second(simOptions("split,flash=" + file), clock);
    EXPECT_FALSE(second.converter().firmwareRuns());
    const std::string blankFile = (folder / "blank.bin").string();
    EXPECT_FALSE(sim::SimBridge(simOptions("emulator,blank-flash,flash=" + blankFile), clock).converter().firmwareRuns());
    // blank-flash starts only a flash that is made: a file that exists keeps what it holds.
    EXPECT_FALSE(sim::SimBridge(simOptions("emulator,flash=" + blankFile), clock).converter().firmwareRuns());
}

// boot-ms=MS: after a reset the version registers read 0 until the boot
// loader is done, then the firmware's; an incomplete image never starts.
TEST(SimBootTime, TheFirmwareRunsOnlyOnceTheLoaderIsDone) {
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "incomplete");
        VirtualClock clock;
        sim::SimBridge bridge(simOptions("emulator,boot-ms=200"), clock);
        StateCells cells;
        ConverterBus bus(bridge, cells, clock);
        bridge.CH341OpenDevice(0);
        cells.ChipVersion = bridge.CH341GetVerIC(0);
        if (!complete) replaceCodeBank(bridge, codeBank(false));
        ASSERT_TRUE(bus.ResetPulse(Model::Emulator));
        EXPECT_EQ(versionRegisters(bus), NoVersion);
        clock.sleepMs(150);
        EXPECT_EQ(versionRegisters(bus), NoVersion);
        clock.sleepMs(60);
        EXPECT_EQ(versionRegisters(bus), complete ? EmulatorVersion : NoVersion);
        EXPECT_EQ(bridge.converter().firmwareRuns(), complete);
    }
}

// power-cut-after=N: transaction N is the last the converter answers; the
// bridge stays plugged in and answers for itself.
TEST(SimPowerCut, TheConverterGoesQuietTheBridgeStays) {
    VirtualClock clock;
    sim::SimBridge bridge(simOptions("emulator,power-cut-after=3"), clock);
    bridge.CH341OpenDevice(0);
    std::array<std::uint8_t, 1> read{};
    const std::array<std::uint8_t, 2> frame{0x9E, 0x89};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bridge.CH341StreamI2C(0, frame, read)) << i;
    EXPECT_FALSE(bridge.CH341StreamI2C(0, frame, read));
    EXPECT_TRUE(bridge.plugged());
    EXPECT_NE(bridge.CH341GetVerIC(0), 0u);
    std::uint32_t pins = 0;
    EXPECT_TRUE(bridge.CH341GetInput(0, pins));
}

}  // namespace
}  // namespace cv1::test
