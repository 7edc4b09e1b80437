#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <memory>

#include "backends/bridge_listing.h"
#include "backends/make_bridge.h"
#include "converter/connection_monitor.h"
#include "converter/converter_session.h"
#include "converter/firmware_version.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "firmware/state_cells_progress.h"
#include "hex_writer.h"
#include "converter/flash_controller.h"
#include "flash_sequences.h"
#include "bridge/vendor_library_bridge.h"
#include "platform/dynamic_library.h"
#include "environment.h"
#include "scratch_folder.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

// The simulated converter built as the vendor's library, reached through the
// real run-time loading path.
class VendorLibraryBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { setEnvironment("CV1_SIM", "emulator"); }
    void TearDown() override { setEnvironment("CV1_SIM", nullptr); }

    ConnectionChange connect(Bridge& bridge) {
        ConverterBus bus(bridge, cells, clock);
        StartBridge(bus);
        ConnectionMonitor monitor(bus, BaseCaptionText);
        return monitor.tick(1);
    }

    StateCells cells;
    VirtualClock clock;
};

TEST_F(VendorLibraryBridgeTest, SimulatorLibraryAnswersLikeTheConverter) {
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY);
    EXPECT_EQ(bridge.loadProblem(), "");
    const ConnectionChange change = connect(bridge);
    EXPECT_EQ(cells.ChipVersion, 0x30u);
    EXPECT_EQ(change.caption, "Zorvan USB V2.10   <V01.02.0A.00.00.>");
    EXPECT_EQ(change.model, Model::Emulator);
}

TEST_F(VendorLibraryBridgeTest, SimulatorLibraryTakesItsSetUpFromTheEnvironment) {
    setEnvironment("CV1_SIM", "split");
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY);
    const ConnectionChange change = connect(bridge);
    EXPECT_EQ(change.caption, "Zorvan USB V2.10  <V105>");
    EXPECT_EQ(change.model, Model::Split);
}

TEST_F(VendorLibraryBridgeTest, ReloadStartsTheLibraryAfresh) {
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY);
    ConverterBus bus(bridge, cells, clock);
    StartBridge(bus);
    bus.WriteRegister(0x10, 0x55);
    std::uint8_t value = 0;
    bus.ReadRegisters(0x10, std::span(&value, 1));
    ASSERT_EQ(value, 0x55);

    bridge.reload();
    bus.ReadRegisters(0x10, std::span(&value, 1));
    EXPECT_EQ(value, 0x55) << "the device answered before it was opened again";
    bridge.CH341OpenDevice(0);
    bus.ReadRegisters(0x10, std::span(&value, 1));
    EXPECT_EQ(value, 0x00) << "the library kept its state, so it was not unloaded";
}

// With a state file the device outlives the library image: flash, plug state,
// registers and the fault counters are found again after a reload.
TEST_F(VendorLibraryBridgeTest, DeviceKeptInItsStateFileOutlivesAReload) {
    ScratchFolder folder;
    const std::string state = (folder / "device.state").string();
    setEnvironment("CV1_SIM", ("emulator,unplug-after=87,state=" + state).c_str());
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY);
    ConverterBus bus(bridge, cells, clock);
    StartBridge(bus);
    bus.WriteRegister(0x10, 0x55);
    WritePairs(bus, FlashOpenTable);
    WritePairs(bus, FlashModeTable);
    WritePairs(bus, RegisterPairTable<12>{0x5A, 0x04, 0x5A, 0x00, 0x5E, 0xDF, 0x5A, 0x20, 0x5A, 0x00, 0x58, 0x21});
    bus.WriteDataPort(std::vector<std::uint8_t>(32, 0x3C));
    WritePairs(bus, RegisterPairTable<10>{0x5B, 0, 0x5C, 0, 0x5D, 0x20, 0x5A, 0x10, 0x5A, 0x00});

    bridge.CH341CloseDevice(0);
    bridge.reload();
    bridge.CH341OpenDevice(0);
    std::uint8_t value = 0;
    bus.ReadRegisters(0x10, std::span(&value, 1));
    EXPECT_EQ(value, 0x55);
    std::vector<std::uint8_t> flash(32);
    NoProgress none;
    FlashController(bus).readBlock(0x20, flash, none);
    EXPECT_EQ(flash, std::vector<std::uint8_t>(32, 0x3C));

    // The transfer count carried over too: 54 transfers so far, so the unplug
    // comes with the 33rd from here.
    int transfers = 0;
    while (cells.DeviceNotifyState.load() == DeviceEvent::Arrived && transfers < 100) {
        bus.WriteRegister(0x10, 0);
        ++transfers;
    }
    EXPECT_EQ(transfers, 33);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Removed);
    bridge.CH341CloseDevice(0);
    bridge.reload();
    EXPECT_FALSE(bridge.CH341OpenDevice(0)) << "the unplugged device came back with the reload";
}

TEST_F(VendorLibraryBridgeTest, DeviceEventsReachTheNotifyRoutineAlsoAfterAReload) {
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY);
    ConverterBus bus(bridge, cells, clock);
    StartBridge(bus);
    ASSERT_EQ(cells.DeviceNotifyState, DeviceEvent::Arrived);

    // A second handle on the same loaded library reaches the simulator's test hook.
    auto hook = platform::DynamicLibrary::load(CV1_SIM_LIBRARY);
    auto plug = reinterpret_cast<void(CV1_VENDOR_CALL*)(vendor::ULong, int)>(hook.symbol("Cv1SimPlug"));
    ASSERT_NE(plug, nullptr);
    plug(0, 0);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Removed);
    plug(0, 1);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Arrived);

    hook.unload();
    bridge.reload();
    hook = platform::DynamicLibrary::load(CV1_SIM_LIBRARY);
    plug = reinterpret_cast<void(CV1_VENDOR_CALL*)(vendor::ULong, int)>(hook.symbol("Cv1SimPlug"));
    ASSERT_NE(plug, nullptr);
    plug(0, 0);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Removed);
}

TEST_F(VendorLibraryBridgeTest, AnEarlierBridgeGoingAwayLeavesTheLaterRegistrationInPlace) {
    auto earlier = std::make_unique<VendorLibraryBridge>(CV1_SIM_LIBRARY);
    StateCells earlierCells;
    earlier->CH341SetDeviceNotify(0, [&](std::uint32_t event) { OnDeviceNotify(earlierCells, event); });
    VendorLibraryBridge later(CV1_SIM_LIBRARY);
    later.CH341SetDeviceNotify(0, [&](std::uint32_t event) { OnDeviceNotify(cells, event); });
    earlier.reset();

    auto hook = platform::DynamicLibrary::load(CV1_SIM_LIBRARY);
    auto plug = reinterpret_cast<void(CV1_VENDOR_CALL*)(vendor::ULong, int)>(hook.symbol("Cv1SimPlug"));
    ASSERT_NE(plug, nullptr);
    plug(0, 1);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Arrived);
    plug(0, 0);
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Removed);
}

// Sessions on different device indexes of one library each get the events of
// their own device, also after a reload, and one going away leaves the other's
// routine in place. A connection round opens the session's device again.
TEST(VendorLibraryDevices, EachIndexReachesTheSessionThatOpenedIt) {
    VirtualClock clock;
    StateCells first;
    auto firstBridge = std::make_unique<VendorLibraryBridge>(CV1_INDEXED_LIBRARY);
    ConverterBus firstBus(*firstBridge, first, clock, 0);
    StartBridge(firstBus);
    StateCells third;
    VendorLibraryBridge thirdBridge(CV1_INDEXED_LIBRARY);
    ConverterBus thirdBus(thirdBridge, third, clock, 3);
    StartBridge(thirdBus);

    auto hook = platform::DynamicLibrary::load(CV1_INDEXED_LIBRARY);
    auto notify = reinterpret_cast<int (*)(std::uint32_t, std::uint32_t)>(hook.symbol("FixtureNotify"));
    ASSERT_NE(notify, nullptr);
    ASSERT_EQ(first.DeviceNotifyState, DeviceEvent::Arrived);
    ASSERT_EQ(third.DeviceNotifyState, DeviceEvent::Arrived);
    ASSERT_TRUE(notify(3, 0));
    EXPECT_EQ(third.DeviceNotifyState, DeviceEvent::Removed);
    EXPECT_EQ(first.DeviceNotifyState, DeviceEvent::Arrived) << "the other device's event reached this session";
    ASSERT_TRUE(notify(0, 0));
    EXPECT_EQ(first.DeviceNotifyState, DeviceEvent::Removed);

    firstBridge.reset();
    thirdBridge.reload();
    ASSERT_TRUE(notify(3, 3));
    EXPECT_EQ(third.DeviceNotifyState, DeviceEvent::Arrived);

    auto lastOpened = reinterpret_cast<std::uint32_t (*)()>(hook.symbol("FixtureLastOpened"));
    ASSERT_NE(lastOpened, nullptr);
    ConnectionMonitor monitor(thirdBus, BaseCaptionText);
    EXPECT_TRUE(monitor.tick(1).acted);
    EXPECT_EQ(lastOpened(), 3u) << "the arrival opened another device";
}

struct UnusableLibrary {
    const char* name;
    const char* path;
    const char* problem;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnusableLibrary& c, std::ostream* os) { *os << c.name; }

class UnusableLibraryTest : public VendorLibraryBridgeTest, public ::testing::WithParamInterface<UnusableLibrary> {};

TEST_P(UnusableLibraryTest, BehavesAsAnAbsentBridge) {
    VendorLibraryBridge bridge(GetParam().path);
    EXPECT_NE(bridge.loadProblem().find(GetParam().problem), std::string::npos) << bridge.loadProblem();

    const ConnectionChange change = connect(bridge);
    EXPECT_EQ(cells.ChipVersion, 0u);
    EXPECT_EQ(change.caption, BaseCaptionText);  // no version
    std::uint8_t read[1] = {7};
    const std::uint8_t write[] = {0x9E, 0x80};
    EXPECT_FALSE(bridge.CH341StreamI2C(0, write, read));
    EXPECT_EQ(read[0], 7);
    std::uint32_t pins = 0;
    EXPECT_FALSE(bridge.CH341GetInput(0, pins));
    EXPECT_FALSE(bridge.CH341SetOutput(0, 3, 0x400, 0));
    bridge.reload();
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0u);
}

// The partial library exports CH341GetVerIC answering 0x30; the bridge must
// still answer 0 since the other entry points are missing.
INSTANTIATE_TEST_SUITE_P(Libraries, UnusableLibraryTest,
                         ::testing::Values(UnusableLibrary{"Missing", "/nonexistent/libbridge.so", "cannot load"},
                                           UnusableLibrary{"LacksEntryPoints", CV1_PARTIAL_LIBRARY,
                                                           "no entry point CH341OpenDevice"}),
                         [](const ::testing::TestParamInfo<UnusableLibrary>& info) { return std::string(info.param.name); });

// Writes queued in the combined transport are reported done at once; the
// ones nothing acknowledged are counted once their stream has gone out, as
// over USB.
TEST_F(VendorLibraryBridgeTest, CombinedWritesNothingAcknowledgedAreCountedWhenSent) {
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY);
    ConverterBus bus(bridge, cells, clock);
    StartBridge(bus);
    ConnectionMonitor(bus, BaseCaptionText).tick(1);
    ASSERT_TRUE(bridge.combinesAccesses());

    ASSERT_TRUE(bus.SetResetLine(0));  // the converter answers nothing while held in reset
    const std::uint64_t before = bus.unansweredTransfers();
    {
        const auto hold = bus.exclusive();
        bus.WriteRegister(0x10, 0x55);
        bus.WriteRegister(0x11, 0x66);
        EXPECT_EQ(bus.unansweredTransfers(), before) << "the writes were not queued";
    }
    EXPECT_EQ(bus.unansweredTransfers(), before + 2);
}


// The simulator's library has the devices its words give it, at device
// indexes from 0, and no others: listed, counted and named for the title as
// a real library's would be.
TEST_F(VendorLibraryBridgeTest, ALibraryListsTheDevicesItsWordsGiveIt) {
    const std::string library = std::string("lib:") + CV1_SIM_LIBRARY;
    struct Case {
        const char* words;
        std::string value;
        std::vector<std::string> listed;
        std::size_t count;
        std::string title;  // empty: no other bridge of the kind
    };
    const Case cases[] = {
        {"emulator", library, {library + ":0"}, 1, ""},
        {"emulator", library + ":3", {library + ":3"}, 1, ""},
        {"split,devices=3", library, {library + ":0", library + ":1", library + ":2"}, 3, library + ":0"},
        {"split,devices=3", library + ":2,single", {library + ":2,single"}, 3, library + ":2,single"},
        {"emulator,absent,devices=2", library, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.words) + " " + c.value);
        setEnvironment("CV1_SIM", c.words);
        const BridgeChoice choice = parseBridgeChoice(c.value);
        std::vector<std::string> listed;
        for (const BridgeChoice& device : everyBridgeOf(choice, clock)) listed.push_back(device.text);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(bridgesOfKind(choice, clock), c.count);
        EXPECT_EQ(nameAmongOthers(choice, clock), c.title);
    }
}

// Sessions on two devices of one library: each gets its own device's events,
// also after the other reloads the library, and each device keeps the time of
// its own session, so an update waits out its flash on the clock it waits with
// while the other session stands still.
TEST_F(VendorLibraryBridgeTest, SessionsOnTwoDevicesOfTheLibraryKeepToTheirOwn) {
    setEnvironment("CV1_SIM", "emulator,devices=2");
    const auto session = [](std::uint32_t index) {
        const BridgeChoice choice = parseBridgeChoice(std::string("lib:") + CV1_SIM_LIBRARY + ":" + std::to_string(index));
        ClockedBridge bridge = makeClockedBridge(choice);
        auto made = std::make_unique<ConverterSession>(std::move(bridge.clock), std::move(bridge.bridge), index);
        made->connect(1);
        return made;
    };
    const std::unique_ptr<ConverterSession> first = session(0);
    const std::unique_ptr<ConverterSession> second = session(1);
    ASSERT_EQ(first->cells().DeviceNotifyState, DeviceEvent::Arrived);
    ASSERT_EQ(second->cells().DeviceNotifyState, DeviceEvent::Arrived);

    second->bridge().CH341CloseDevice(1);
    second->bridge().reload();
    second->bridge().CH341OpenDevice(1);
    auto hook = platform::DynamicLibrary::load(CV1_SIM_LIBRARY);
    auto plug = reinterpret_cast<void(CV1_VENDOR_CALL*)(vendor::ULong, int)>(hook.symbol("Cv1SimPlug"));
    ASSERT_NE(plug, nullptr);
    plug(0, 0);
    EXPECT_EQ(first->cells().DeviceNotifyState, DeviceEvent::Removed) << "the other session's reload took the routine";
    EXPECT_EQ(second->cells().DeviceNotifyState, DeviceEvent::Arrived);
    first->connectionRound(1);
    plug(0, 1);
    ASSERT_EQ(first->connectionRound(1).found, ConverterFound::Firmware);

    const firmware::FirmwareImage image =
        firmware::BuildEmulatorImage(HexWriter().block(0, patternBytes(0x800, 5)).end().text());
    firmware::StateCellsProgress progress(first->cells());
    const ConverterGrant grant = first->arbiter().tryBegin(ConverterWork::FirmwareUpdate);
    ASSERT_TRUE(grant);
    const DeviceResult result = firmware::RunFirmwareUpdate(first->bus(), Model::Emulator, image, progress);
    EXPECT_TRUE(result.succeeded()) << result.text;
}

}  // namespace
}  // namespace cv1::test
