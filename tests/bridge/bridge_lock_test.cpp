// One program at a time opens a bridge: the lock each kind of bridge takes,
// its refusal naming the program that holds it, in this process and from
// another cv1, and the simulated bridges that share nothing and take none.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "backends/bridge_lock.h"
#include "backends/make_bridge.h"
#include "environment.h"
#include "platform/process_lock.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

// A library's lock as the making of its bridge finds it, with the library loaded.
std::optional<std::string> lockOf(const std::string& value) {
    const BridgeChoice choice = parseBridgeChoice(value);
    const platform::DynamicLibrary library =
        choice.throughLibrary() ? platform::DynamicLibrary::load(choice.library) : platform::DynamicLibrary();
    return bridgeLockName(choice, nullptr, &library);
}

TEST(BridgeLock, EachBridgeIsLockedByWhatReachesItsDevice) {
    ScratchFolder folder;
    const std::string flash = (folder / "flash.bin").string();
    // A library's device index, however it is written and whichever library
    // reaches it; a library that reaches none (missing, or without its
    // entry points) locks nothing.
    const std::string library = std::string("lib:") + CV1_INDEXED_LIBRARY;
    EXPECT_EQ(lockOf(library + ":3"), "cv1-bridge-vendor-3.lock");
    EXPECT_EQ(lockOf(library), lockOf(library + ":0,single"));
    EXPECT_EQ(lockOf("lib:/nonexistent/other-bridge.so:2"), std::nullopt);
    EXPECT_EQ(lockOf(std::string("lib:") + CV1_PARTIAL_LIBRARY), std::nullopt);
    EXPECT_EQ(lockOf("usb:1-4.2"), "cv1-bridge-usb-1-4.2.lock");
    // A simulated converter is shared only through its flash file, by either bridge.
    EXPECT_EQ(lockOf("sim:split"), std::nullopt);
    EXPECT_EQ(lockOf("usb-sim:emulator,no-converter"), std::nullopt);
    ASSERT_TRUE(lockOf("sim:split,flash=" + flash));
    EXPECT_EQ(lockOf("sim:split,flash=" + flash), lockOf("usb-sim:emulator,flash=" + (folder / "." / "flash.bin").string()));
    EXPECT_NE(lockOf("sim:split,flash=" + flash), lockOf("sim:split,flash=" + (folder / "other.bin").string()));
    EXPECT_EQ(lockOf("sim:split,state=" + flash), lockOf("sim:split,flash=" + flash));
    // Without a port, the only CH341 on the bus; with none or several, nothing.
    EXPECT_EQ(bridgeLockName(parseBridgeChoice("usb"), nullptr), std::nullopt);
}

TEST(BridgeLock, ASecondBridgeOnTheSameFlashIsRefusedUntilTheFirstIsGone) {
    ScratchFolder folder;
    const std::string value = "sim:split,flash=" + (folder / "flash.bin").string();
    VirtualClock clock;
    std::unique_ptr<Bridge> first = makeBridge(parseBridgeChoice(value), clock);
    try {
        makeBridge(parseBridgeChoice("usb-sim:split,flash=" + (folder / "flash.bin").string()), clock);
        FAIL() << "a second bridge opened the same flash";
    } catch (const BridgeInUse& held) {
        const std::string expected = "is in use by " + platform::currentProgramName() + " (process " +
                                     std::to_string(platform::currentProcessId()) + "), this program itself";
        EXPECT_NE(std::string(held.what()).find(expected), std::string::npos) << held.what();
    }
    // Other converters are not held up.
    EXPECT_NE(makeBridge(parseBridgeChoice("sim:split,flash=" + (folder / "other.bin").string()), clock), nullptr);
    EXPECT_NE(makeBridge(parseBridgeChoice("sim:split"), clock), nullptr);
    EXPECT_NE(makeBridge(parseBridgeChoice("sim:split"), clock), nullptr);
    first.reset();
    EXPECT_NE(makeBridge(parseBridgeChoice(value), clock), nullptr);
}

// Another program finds the bridge this one holds, through the in-process
// simulator and through the simulator's library on the same flash, and is
// told who holds it; on another flash it works.
TEST(BridgeLock, AnotherProgramIsToldWhichProgramHoldsTheBridge) {
    ScratchFolder folder;
    const std::string flash = (folder / "flash.bin").string();
    VirtualClock clock;
    const std::unique_ptr<Bridge> held = makeBridge(parseBridgeChoice("sim:split,flash=" + flash), clock);
    const std::string holder =
        platform::currentProgramName() + " (process " + std::to_string(platform::currentProcessId()) + ")";

    CommandResult result = runCommand(quoted(CV1_EXECUTABLE) + " --bridge " + quoted("sim:split,flash=" + flash) + " status");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("is in use by " + holder + ": one program at a time can open a bridge"), std::string::npos)
        << result.err;
    EXPECT_TRUE(isOneLine(result.err)) << result.err;

    setEnvironment("CV1_SIM", ("split,flash=" + flash).c_str());
    result = runCommand(quoted(CV1_EXECUTABLE) + " --bridge " + quoted(std::string("lib:") + CV1_SIM_LIBRARY) + " status");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("is in use by " + holder), std::string::npos) << result.err;
    setEnvironment("CV1_SIM", nullptr);

    result = runCommand(quoted(CV1_EXECUTABLE) + " --bridge " +
                        quoted("sim:split,flash=" + (folder / "other.bin").string()) + " status");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

}  // namespace
}  // namespace cv1::test
