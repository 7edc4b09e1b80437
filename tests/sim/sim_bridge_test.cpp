#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "converter/flash_controller.h"
#include "flash_sequences.h"
#include "bus_fixture.h"
#include "scratch_folder.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace cv1::test {
namespace {

sim::SimOptions withFaults(std::uint32_t eraseBusyMs, std::optional<std::uint64_t> unplugAfter = {},
                           std::vector<sim::FlippedBit> flips = {}) {
    sim::SimOptions options;
    options.eraseBusyMs = eraseBusyMs;
    options.unplugAfter = unplugAfter;
    options.flippedBits = std::move(flips);
    return options;
}

// Drives the simulated flash controller with the register sequences the
// converter's flash expects.
class SimFlashTest : public BusFixture {
protected:
    // The flash is opened for the host and put in its program mode first,
    // unless `openFlash` is false.
    explicit SimFlashTest(sim::SimOptions options = withFaults(150), bool openFlash = true) : BusFixture(options) {
        bridge.CH341SetStream(0, 3);  // 750 kHz: the transfers themselves take little time
        if (!openFlash) return;
        WritePairs(bus, FlashOpenTable);
        WritePairs(bus, RegisterPairTable<8>{0xFF, 0xE1, 0x03, 0x3F, 0x03, 0xFF, 0xFF, 0xE0});
    }

    void eraseBlock(std::uint32_t address, bool writeEnable = true) {
        bus.WriteRegister(0xFF, 0xE0);
        bus.WriteRegister(0xEE, 0x01);
        if (writeEnable) {
            bus.WriteRegister(0x5A, 0x04);
            bus.WriteRegister(0x5A, 0x00);
        }
        WritePairs(bus, withFlashAddress(RegisterPairTable<6>{0x5B, 0, 0x5C, 0, 0x5D, 0}, 0, address));
        bus.WriteRegister(0x5A, 0x01);
        bus.WriteRegister(0x5A, 0x00);
    }

    std::uint8_t readStatus() {
        for (auto [reg, value] : std::initializer_list<std::pair<std::uint8_t, std::uint8_t>>{
                 {0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5E, 0x40}, {0x56, 0x05}, {0x55, 0x25},
                 {0x55, 0x01}, {0x58, 0x21}})
            bus.WriteRegister(reg, value);
        return bus.WriteThenReadByte(0x5F, 0x01);
    }

    // One 32-byte chunk at an address, as the emulator's firmware programming sends it.
    void programChunk(std::uint32_t address, const Bytes& data) {
        WritePairs(bus, RegisterPairTable<12>{0x5A, 0x04, 0x5A, 0x00, 0x5E, 0xDF, 0x5A, 0x20, 0x5A, 0x00, 0x58, 0x21});
        bus.WriteDataPort(data);
        WritePairs(bus, 
            withFlashAddress(RegisterPairTable<10>{0x5B, 0, 0x5C, 0, 0x5D, 0, 0x5A, 0x10, 0x5A, 0x00}, 0, address));
    }

    // One 256-byte page at the controller's running page pointer, as the
    // splitter's firmware programming sends it (no address goes with a page).
    void programNextPage(const Bytes& page) {
        for (auto [reg, value] : std::initializer_list<std::pair<std::uint8_t, std::uint8_t>>{
                 {0xFF, 0xE0}, {0x55, 0x80}, {0x5E, 0xC0}, {0x58, 0x21}})
            bus.WriteRegister(reg, value);
        bus.WriteDataPort(page);
        for (std::uint8_t command : {0x04, 0x00, 0x30, 0x00}) bus.WriteRegister(0x5A, command);
    }

    Bytes readBack(std::uint32_t address, std::size_t count) {
        Bytes data(count);
        NoProgress none;
        FlashController(bus).readBlock(address, data, none);
        return data;
    }
};

TEST_F(SimFlashTest, EraseNeedsWriteEnableAndStaysBusyForItsTime) {
    bridge.converter().flash().program(0x38000, Bytes(16, 0x00));
    eraseBlock(0x3FC00, /*writeEnable=*/false);
    EXPECT_EQ(bridge.converter().refusedFlashCommands(), 1u);
    EXPECT_EQ(readBack(0x38000, 1)[0], 0x00);

    eraseBlock(0x3FC00);
    // Polls alone do not end the erase; only time does.
    for (int poll = 0; poll < 5; ++poll) EXPECT_EQ(readStatus() & 1, 1);
    clock.sleepMs(100);
    EXPECT_EQ(readStatus() & 1, 1);
    clock.sleepMs(50);
    EXPECT_EQ(readStatus() & 1, 0);
    EXPECT_EQ(readBack(0x38000, 16), Bytes(16, 0xFF));
}

TEST_F(SimFlashTest, CommandsWhileBusyAreIgnored) {
    bridge.converter().flash().program(0x0000, Bytes(32, 0x00));
    eraseBlock(0x8000);
    eraseBlock(0x0000);  // too early: the first erase is still running
    clock.sleepMs(150);
    EXPECT_EQ(readBack(0x0000, 32), Bytes(32, 0x00));
    EXPECT_GT(bridge.converter().ignoredWhileBusy(), 0u);

    eraseBlock(0x0000);
    programChunk(0x0040, Bytes(32, 0x12));  // no wait for the erase
    clock.sleepMs(150);
    EXPECT_EQ(readBack(0x0000, 32), Bytes(32, 0xFF));
    EXPECT_EQ(readBack(0x0040, 32), Bytes(32, 0xFF)) << "a chunk sent while the erase ran was kept";
}

// A program keeps the flash busy for a page program time; only a command
// pulse that comes later is heard. The host never polls after a program, so
// this is all that stands between a too-quick host and lost data.
TEST(SimFlashTiming, AProgramKeepsTheFlashBusyForAPageProgramTime) {
    struct Case {
        const char* name;
        std::uint8_t operation;  // 0x5E before the data
        std::uint8_t command;    // the 0x5A pulse that programs
    };
    for (const Case& c : {Case{"chunk at an address", 0xDF, 0x10}, Case{"page at the page pointer", 0xC0, 0x30}}) {
        SCOPED_TRACE(c.name);
        sim::SimConverter chip(sim::SimOptions{});
        const auto write = [&](std::uint8_t reg, std::uint8_t value, std::uint64_t atUs) {
            const std::uint8_t frame[] = {reg, value};
            chip.transact(frame, {}, atUs);
        };
        const auto pulse = [&](std::uint8_t command, std::uint64_t atUs) {
            write(0x5A, command, atUs);
            write(0x5A, 0x00, atUs);
        };
        write(0xFF, 0xE1, 0);
        write(0x03, 0x3F, 0);
        write(0x03, 0xFF, 0);
        write(0xFF, 0xE0, 0);
        write(0xEE, 0x01, 0);
        write(0x5E, 0xC1, 0);
        pulse(0x10, 0);  // opens the flash: the page pointer starts at 0
        pulse(0x04, 0);
        write(0x5E, c.operation, 0);
        write(0x55, 0x80, 0);
        write(0x58, 0x21, 0);
        pulse(0x20, 0);
        Bytes data{0x59};
        data.resize(33, 0x00);
        chip.transact(data, {}, 0);
        const std::uint64_t programmedUs = 1000;
        pulse(c.command, programmedUs);
        EXPECT_EQ(chip.flash().read(0x10), 0x00);

        pulse(0x04, programmedUs + sim::FlashMemory::PageProgramUs - 1);
        EXPECT_EQ(chip.ignoredWhileBusy(), 1u);
        pulse(0x04, programmedUs + sim::FlashMemory::PageProgramUs);
        EXPECT_EQ(chip.ignoredWhileBusy(), 1u);
        EXPECT_EQ(chip.refusedFlashCommands(), 0u);
    }
}

TEST_F(SimFlashTest, EachBankIsItsOwnStorage) {
    bus.WriteRegister(0xFF, 0x00);
    WritePairs(bus, RegisterPairTable<6>{0x5B, 0x01, 0x5C, 0x02, 0x5D, 0x03});
    bus.WriteRegister(0x5A, 0x04);
    EXPECT_EQ(bridge.converter().registerValue(0x00, 0x5C), 0x02);
    for (std::uint8_t reg : {0x5A, 0x5B, 0x5C, 0x5D}) EXPECT_EQ(bridge.converter().registerValue(0xE0, reg), 0) << +reg;
    bus.WriteRegister(0xFF, 0xE0);
    std::uint8_t version[1] = {};
    bus.ReadRegisters(0x89, version);
    EXPECT_EQ(version[0], 0x01);
}

TEST_F(SimFlashTest, NothingAnswersWhileClosedOrHeldInReset) {
    const std::uint8_t write[] = {0x9E, 0x89};
    std::uint8_t read[1] = {0xEE};
    bridge.CH341CloseDevice(0);
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0u);
    EXPECT_EQ(read[0], 0xEE);

    bridge.CH341OpenDevice(0);
    bus.SetResetLine(0);
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 0xEE);
    bus.SetResetLine(1);
    EXPECT_TRUE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 0x01);

    sim::SimBridge neverOpened(sim::SimOptions{}, clock);
    EXPECT_FALSE(neverOpened.CH341StreamI2C(0, write, read));
    EXPECT_EQ(neverOpened.CH341GetVerIC(0), 0u);
}

TEST_F(SimFlashTest, ChunksProgramAtTheirAddressAndOnlyClearBits) {
    WritePairs(bus, FlashOpenTable);
    Bytes chunk(32);
    std::iota(chunk.begin(), chunk.end(), std::uint8_t{0x40});
    programChunk(0x0020, chunk);
    EXPECT_EQ(readBack(0x0020, 32), chunk);
    EXPECT_EQ(readBack(0x0000, 32), Bytes(32, 0xFF));

    programChunk(0x0020, Bytes(32, 0x0F));
    const Bytes merged = readBack(0x0020, 32);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(merged[i], chunk[i] & 0x0F);
}

TEST_F(SimFlashTest, PagesGoToConsecutiveAddressesFromZeroAfterTheFlashIsOpened) {
    WritePairs(bus, FlashOpenTable);
    programNextPage(Bytes(256, 0x11));
    programNextPage(Bytes(256, 0x22));
    EXPECT_EQ(readBack(0x0000, 256), Bytes(256, 0x11));
    EXPECT_EQ(readBack(0x0100, 256), Bytes(256, 0x22));

    WritePairs(bus, FlashOpenTable);
    programNextPage(Bytes(256, 0x01));
    EXPECT_EQ(readBack(0x0000, 1)[0], 0x01);
}

class FlippedBitTest : public SimFlashTest {
protected:
    FlippedBitTest() : SimFlashTest(withFaults(0, {}, {{0x100, 0}, {0x100, 7}})) {}
};

TEST_F(FlippedBitTest, FlippedBitsReadBackInvertedWhileTheCellKeepsItsValue) {
    bridge.converter().flash().program(0x100, {0x55});
    EXPECT_EQ(readBack(0x0FF, 3), (Bytes{0xFF, 0xD4, 0xFF}));
    EXPECT_EQ(bridge.converter().flash().read(0x100), 0x55);
}

class SimFaultTest : public SimFlashTest {
protected:
    SimFaultTest() : SimFlashTest(withFaults(0, 5), /*openFlash=*/false) {}
};

TEST_F(SimFaultTest, UnplugsAfterTheConfiguredTransactionAndReportsIt) {
    std::vector<std::uint32_t> events;
    bridge.CH341SetDeviceNotify(0, [&](std::uint32_t event) { events.push_back(event); });
    for (int i = 0; i < 5; ++i) bus.WriteRegister(0x10, static_cast<std::uint8_t>(i));
    EXPECT_FALSE(bridge.plugged());
    EXPECT_EQ(events, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0u);

    const std::uint8_t write[] = {0x9E, 0x10};
    std::uint8_t read[1] = {0xEE};
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 0xEE);

    bridge.plug();
    EXPECT_EQ(events.back(), 3u);
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read)) << "answered before the device was opened again";
    bridge.CH341OpenDevice(0);
    EXPECT_TRUE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 4);
}

TEST_F(SimFlashTest, OtherAddressesAreNotAcknowledged) {
    const std::uint8_t write[] = {0xA0, 0x00};
    std::uint8_t read[1] = {0x77};
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 0x77);
    EXPECT_FALSE(bridge.i2cTrace().back().acknowledged);
}

TEST_F(SimFlashTest, ReleasingTheResetLineRestartsTheConverter) {
    bus.WriteRegister(0xFF, 0xE1);
    bus.SetResetLine(0);
    EXPECT_EQ(bridge.converter().restarts(), 0u);
    bus.SetResetLine(1);
    EXPECT_EQ(bridge.converter().restarts(), 1u);
    EXPECT_EQ(bridge.converter().selectedBank(), 0xE0);
}


// A bridge left with the converter's reset line low when it went away comes
// back with its pins as at power-on, and the converter runs again.
TEST_F(SimFlashTest, AReplugReleasesAResetLineLeftLow) {
    bus.SetResetLine(0);
    bridge.unplug();
    bridge.plug();
    bridge.CH341OpenDevice(0);
    EXPECT_NE(bridge.pins() & sim::SimBridge::ResetPin, 0u);
    EXPECT_EQ(bridge.converter().restarts(), 1u);
    std::uint8_t version[1] = {};
    bus.ReadRegisters(0x89, version);
    EXPECT_EQ(version[0], 0x01);
}

TEST(SimSilentBridge, PluggedInButAnswersNothing) {
    VirtualClock clock;
    sim::SimBridge bridge(sim::parseSimOptions("split,silent"), clock);
    EXPECT_TRUE(bridge.CH341OpenDevice(0));
    EXPECT_TRUE(bridge.plugged());
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0u);
    EXPECT_FALSE(bridge.CH341SetStream(0, 1));
    const std::uint8_t write[] = {0x9E, 0x81};
    std::uint8_t read[1] = {0xEE};
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 0xEE);
    std::uint32_t pins = 0;
    EXPECT_FALSE(bridge.CH341GetInput(0, pins));
    EXPECT_FALSE(bridge.CH341SetOutput(0, 3, sim::SimBridge::ResetPin, 0));
    EXPECT_NE(bridge.pins() & sim::SimBridge::ResetPin, 0u);
}

#ifndef _WIN32
// A flash file that can no longer be written leaves the device silent from
// then on, instead of a flash that differs from its file without a word.
TEST(SimFlashFile, AFailedWriteStopsTheDevice) {
    ScratchFolder folder;
    sim::SimOptions options;
    options.flashFile = (folder / "flash.bin").string();
    VirtualClock clock;
    sim::SimBridge bridge(options, clock);
    StateCells cells;
    ConverterBus bus(bridge, cells, clock);
    bridge.CH341OpenDevice(0);
    cells.ChipVersion = bridge.CH341GetVerIC(0);

    // The file may not grow past 4 KiB: writes further in fail as on a full disk.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 0x1000;
    setrlimit(RLIMIT_FSIZE, &small);
    WritePairs(bus, FlashOpenTable);
    WritePairs(bus, FlashModeTable);
    WritePairs(bus, RegisterPairTable<12>{0x5A, 0x04, 0x5A, 0x00, 0x5E, 0xDF, 0x5A, 0x20, 0x5A, 0x00, 0x58, 0x21});
    bus.WriteDataPort(Bytes(32, 0x00));
    WritePairs(bus, withFlashAddress(RegisterPairTable<10>{0x5B, 0, 0x5C, 0, 0x5D, 0, 0x5A, 0x10, 0x5A, 0x00}, 0, 0x8000));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(bridge.fault().find("cannot write the flash file"), std::string::npos) << bridge.fault();
    EXPECT_FALSE(bridge.i2cTrace().back().acknowledged);
    const std::uint8_t write[] = {0x9E, 0x89};
    std::uint8_t read[1] = {0xEE};
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 0xEE);
}
#endif

}  // namespace
}  // namespace cv1::test
