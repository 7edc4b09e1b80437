#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "backends/make_bridge.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

// The simulated converter keeps the time of the clock it is given, so the
// programs give it a simulated one; a real device on that clock would have
// its protocol waits skipped. Only a spec that builds the simulator counts.
TEST(BridgeSpec, OnlyASpecThatBuildsTheSimulatorCountsAsSimulated) {
    struct Case {
        const char* spec;
        bool simulated;
    };
    for (const Case& c : {Case{"sim:split", true}, Case{"usb-sim:emulator,absent", true}, Case{"sim:,", true},
                          Case{"sim:", false}, Case{"usb-sim:", false}, Case{"usb:1-4.2", false}, Case{"usb", false},
                          Case{"vendor", false}, Case{"lib:sim:split", false}, Case{"Sim:split", false},
                          Case{"usb-sim", false}}) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(isSimulatedBridge(c.spec), c.simulated);
    }
    VirtualClock clock;
    for (const char* spec : {"sim:", "usb-sim:", "Sim:split"})
        EXPECT_THROW(makeBridge(spec, clock), std::invalid_argument) << spec;
    for (const char* spec : {"sim:split", "usb-sim:emulator,absent", "sim:,"})
        EXPECT_NE(makeBridge(spec, clock), nullptr) << spec;
}

// A program waits on a simulated clock only where the bridge keeps that
// clock's time: the simulator, and the simulator's build of the bridge
// library, which takes the program's clock. A library without that offer (as
// the vendor's) keeps real time, so the program must wait for real with it.
TEST(BridgeSpec, OnlyTheSimulatorAndItsLibraryKeepSimulatedTime) {
    const std::string simLibrary = std::string("lib:") + CV1_SIM_LIBRARY;
    struct Case {
        std::string spec;
        bool simulatedTime;
    };
    for (const Case& c : {Case{"sim:split", true}, Case{"usb-sim:emulator", true}, Case{simLibrary, true},
                          Case{simLibrary + ",single", true}, Case{std::string("lib:") + CV1_PARTIAL_LIBRARY, false},
                          Case{"lib:/no/such/library.so", false}, Case{"usb", false}}) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(keepsSimulatedTime(c.spec), c.simulatedTime);
    }
}

// A vendor spec names the device index it opens, with or without ",single".
TEST(BridgeSpec, VendorSpecsNameTheirDeviceIndex) {
    struct Case {
        const char* spec;
        std::optional<std::uint32_t> index;
    };
    for (const Case& c : {Case{"vendor:2", 2u}, Case{"vendor:15,single", 15u}, Case{"vendor:0", 0u},
                          Case{"vendor:16", std::nullopt}, Case{"vendor:", std::nullopt}, Case{"vendor:x", std::nullopt},
                          Case{"vendor", std::nullopt}, Case{"sim:split", std::nullopt}}) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(vendorIndexOf(c.spec), c.index);
    }
}

}  // namespace
}  // namespace cv1::test
