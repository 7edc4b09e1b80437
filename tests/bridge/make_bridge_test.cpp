#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "backends/make_bridge.h"
#include "vocabulary/input_error.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

// Every --bridge value is taken apart once into the bridge it names; what
// comes after reads these parts only.
TEST(BridgeChoice, TakesEachKindApart) {
    struct Case {
        std::string text;
        BridgeKind kind;
        std::string library;
        std::optional<std::uint32_t> index;
        bool single;
        std::optional<std::string> port;
    };
    const std::string vendor = defaultVendorLibrary();
    const Case cases[] = {
        {"vendor", BridgeKind::Vendor, vendor, std::nullopt, false, std::nullopt},
        {"vendor:3", BridgeKind::Vendor, vendor, 3u, false, std::nullopt},
        {"vendor:015,single", BridgeKind::Vendor, vendor, 15u, true, std::nullopt},
        {"vendor,single", BridgeKind::Vendor, vendor, std::nullopt, true, std::nullopt},
        {"lib:/opt/bridge.so", BridgeKind::Library, "/opt/bridge.so", std::nullopt, false, std::nullopt},
        {"lib:/opt/bridge.so:2,single", BridgeKind::Library, "/opt/bridge.so", 2u, true, std::nullopt},
        {"lib:C:\\bridges\\CH341DLLA64.DLL", BridgeKind::Library, "C:\\bridges\\CH341DLLA64.DLL", std::nullopt, false,
         std::nullopt},
        {"lib:sim:split", BridgeKind::Library, "sim:split", std::nullopt, false, std::nullopt},
        {"usb", BridgeKind::Usb, "", std::nullopt, false, std::nullopt},
        {"usb:1-4.2", BridgeKind::Usb, "", std::nullopt, false, "1-4.2"},
        {"sim:split", BridgeKind::Simulated, "", std::nullopt, false, std::nullopt},
        {"sim:,", BridgeKind::Simulated, "", std::nullopt, false, std::nullopt},
        {"usb-sim:emulator,absent", BridgeKind::UsbSimulated, "", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const BridgeChoice choice = parseBridgeChoice(c.text);
        EXPECT_EQ(choice.text, c.text);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.library, c.library);
        EXPECT_EQ(choice.deviceIndex, c.index);
        EXPECT_EQ(choice.device(), c.index.value_or(0));
        EXPECT_EQ(choice.single, c.single);
        EXPECT_EQ(choice.usbPort, c.port);
    }
    EXPECT_EQ(parseBridgeChoice("sim:split,no-converter").simulator.model, Model::Split);
    EXPECT_TRUE(parseBridgeChoice("sim:split,no-converter").simulator.noConverter);
    EXPECT_TRUE(parseBridgeChoice("usb-sim:emulator,absent").simulator.absent);
}

// A value that names no bridge is the operator's wrong input, with the
// message that says what is taken.
TEST(BridgeChoice, RefusesWhatNamesNoBridgeAsWrongInput) {
    struct Case {
        const char* text;
        const char* message;  // how the message starts
    };
    const Case cases[] = {
        {"nonsense", "unknown bridge 'nonsense' (expected vendor, vendor:N"},
        {"sim:", "unknown bridge 'sim:'"},
        {"usb-sim:", "unknown bridge 'usb-sim:'"},
        {"Sim:split", "unknown bridge 'Sim:split'"},
        {"vendor:16", "unknown bridge 'vendor:16'"},
        {"vendor:", "unknown bridge 'vendor:'"},
        {"vendor:x", "unknown bridge 'vendor:x'"},
        {"vendor:1:2", "unknown bridge 'vendor:1:2'"},
        {"usb,single", "unknown bridge 'usb,single'"},
        {"lib:", "unknown bridge 'lib:'"},
        {"lib:,single", "unknown bridge 'lib:,single'"},
        {"lib:/opt/bridge.so:16", "unknown bridge 'lib:/opt/bridge.so:16'"},
        {"usb:1", "'usb:1' names no USB port; expected usb:BUS-PORT such as usb:1-4.2"},
        {"usb:1-4,single", "'usb:1-4,single' names no USB port"},
        {"sim:bogus", "unknown simulator option 'bogus'"},
        {"sim:split,single", "unknown simulator option 'single'"},
        {"usb-sim:busy=x", "simulator option 'busy=x' needs a number"},
        {"sim:devices=2", "simulator option 'devices=2' is for the simulator's library (CV1_SIM)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseBridgeChoice(c.text);
            ADD_FAILURE() << "taken";
        } catch (const InputError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
        }
    }
}

// Two sessions on one device would fight over its bus, however the device
// was written; each simulated bridge is a converter of its own.
TEST(BridgeChoice, KnowsWhenTwoValuesReachOneDevice) {
    const std::string library = "lib:" + defaultVendorLibrary();
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    for (const Case& c : {Case{"vendor", "vendor:0,single", true}, Case{"vendor", library + ":0", true},
                          Case{"vendor:1", "vendor:2", false}, Case{"lib:/a.so", "lib:/b.so", false},
                          Case{"sim:split", "sim:split", true}, Case{"sim:split", "sim:split,flip=1:1", false},
                          Case{"usb:1-4", "usb:1-4", true}, Case{"usb:1-4", "usb:1-5", false}}) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(parseBridgeChoice(c.a).sameDeviceAs(parseBridgeChoice(c.b)), c.same);
    }
}

// A listed device is named as the operator would name it alone, and that
// name is taken back to the same device.
TEST(BridgeChoice, ADeviceOfALibraryIsNamedAsTheOperatorWouldNameIt) {
    for (const auto& [library, index, name] :
         {std::tuple{"vendor", 4u, "vendor:4"}, std::tuple{"vendor,single", 0u, "vendor:0,single"},
          std::tuple{"lib:/opt/b.so", 15u, "lib:/opt/b.so:15"}}) {
        const BridgeChoice device = atDeviceIndex(parseBridgeChoice(library), index);
        EXPECT_EQ(device.text, name);
        const BridgeChoice again = parseBridgeChoice(device.text);
        EXPECT_EQ(again.library, device.library);
        EXPECT_EQ(again.deviceIndex, index);
        EXPECT_EQ(again.single, device.single);
    }
    EXPECT_EQ(atUsbPort(parseBridgeChoice("usb"), "3-1.4").text, "usb:3-1.4");
}

// The simulated converter keeps the time of the clock it is given, so the
// programs give it a simulated one; a real device on that clock would have
// its protocol waits skipped. A library keeps it only when it offers to follow
// the program's clock (the simulator's build); the vendor's keeps real time.
TEST(BridgeChoice, OnlyTheSimulatorAndItsLibraryKeepSimulatedTime) {
    const std::string simLibrary = std::string("lib:") + CV1_SIM_LIBRARY;
    struct Case {
        std::string value;
        bool simulatedTime;
    };
    for (const Case& c : {Case{"sim:split", true}, Case{"usb-sim:emulator", true}, Case{simLibrary, true},
                          Case{simLibrary + ",single", true}, Case{simLibrary + ":3", true},
                          Case{std::string("lib:") + CV1_PARTIAL_LIBRARY, false},
                          Case{"lib:/no/such/library.so", false}, Case{"usb", false}, Case{"usb:1-4.2", false}}) {
        SCOPED_TRACE(c.value);
        const BridgeChoice choice = parseBridgeChoice(c.value);
        // A CH341 on USB needs libusb to be made; its clock follows from its kind alone.
        if (choice.kind != BridgeKind::Usb) {
            const ClockedBridge made = makeClockedBridge(choice);
            EXPECT_EQ(dynamic_cast<const SimulatedClock*>(made.clock.get()) != nullptr, c.simulatedTime);
        }
        EXPECT_EQ(choice.simulated(), c.value.find("sim:") == 0 || c.value.find("usb-sim:") == 0);
    }
    VirtualClock clock;
    for (const char* value : {"sim:split", "usb-sim:emulator,absent", "sim:,"})
        EXPECT_NE(makeBridge(parseBridgeChoice(value), clock), nullptr) << value;
}

}  // namespace
}  // namespace cv1::test
