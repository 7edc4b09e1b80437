// The --bridge value as cv1 takes it: a library's device index named, every
// device of a library with --all, and one device named twice refused; the
// simulator's library stands in for the vendor's under the vendor's file name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cv1_program.h"
#include "environment.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;

class Cv1BridgeChoice : public ::testing::Test {
protected:
    void TearDown() override {
        setEnvironment("CV1_SIM", nullptr);
        setEnvironment("LD_LIBRARY_PATH", nullptr);
    }

    // The simulator's library under the vendor's file name, where `vendor`
    // finds it, as the Windows programs find it beside themselves.
    void simulatorAsTheVendorsLibrary() {
        fs::create_symlink(CV1_SIM_LIBRARY, folder / CV1_VENDOR_LIBRARY);
        setEnvironment("LD_LIBRARY_PATH", folder.path().string().c_str());
    }

    ScratchFolder folder;
};

#ifndef _WIN32
// The lines of a line's table after its heading, each the unit's name.
std::vector<std::string> tableUnits(const std::string& out) {
    std::vector<std::string> units;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
        if (!line.empty()) units.push_back(line.substr(0, line.find(' ')));
    return units;
}

// Every bridge call of a trace that names a device index names `index`.
bool everyCallNamesIndex(const fs::path& trace, unsigned index) {
    std::ifstream in(trace);
    std::string line;
    bool named = false;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("index=");
        if (at == std::string::npos) continue;
        const std::size_t digits = at + 6;
        if (std::stoul(line.substr(digits, line.find_first_not_of("0123456789", digits) - digits)) != index) return false;
        named = true;
    }
    return named;
}

// vendor:N opens device N and the doctor says so; every call it makes names
// that device.
TEST_F(Cv1BridgeChoice, TheDoctorChecksTheVendorLibrarysDeviceNamed) {
    simulatorAsTheVendorsLibrary();
    setEnvironment("CV1_SIM", "split,devices=4");
    const fs::path trace = folder / "trace.txt";
    const CommandResult result = cv1("--bridge vendor:3 doctor --trace " + quoted(trace.string()));
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(std::string("ok: bridge found: the bridge library ") + CV1_VENDOR_LIBRARY +
                              " at device 3 (for this"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(everyCallNamesIndex(trace, 3)) << "a call went to another device";

    // With one device, index 3 has none; the library itself is there.
    setEnvironment("CV1_SIM", "split");
    const CommandResult alone = cv1("--bridge vendor:3 doctor");
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_NE(alone.out.find("at device 3 (for this"), std::string::npos) << alone.out;
    EXPECT_NE(alone.out.find("loaded, but no bridge is plugged in"), std::string::npos) << alone.out;
}

// --all lists the library's devices as a real library's: those its words give
// it, each by the name that reaches it alone.
TEST_F(Cv1BridgeChoice, AllListsTheDevicesTheLibraryHas) {
    simulatorAsTheVendorsLibrary();
    struct Case {
        const char* words;
        std::vector<std::string> units;
    };
    for (const Case& c : {Case{"emulator", {"vendor:0"}}, Case{"split,devices=3", {"vendor:0", "vendor:1", "vendor:2"}}}) {
        SCOPED_TRACE(c.words);
        setEnvironment("CV1_SIM", c.words);
        const CommandResult result = cv1("--bridge vendor --all status");
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(tableUnits(result.out), c.units) << result.out;
    }
    // Each device keeps a state of its own, written when the library is
    // unloaded, after every session and its clock have gone.
    const fs::path state = folder / "state.bin";
    setEnvironment("CV1_SIM", ("emulator,devices=2,state=" + state.string()).c_str());
    const CommandResult kept = cv1("--bridge vendor --all status");
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_TRUE(fs::exists(state) && fs::exists(folder / "state-1.bin")) << "a device's state was not kept";
    EXPECT_FALSE(fs::exists(folder / "state-2.bin")) << "a device the words do not give was kept";

    setEnvironment("CV1_SIM", "emulator,absent");
    const CommandResult none = cv1("--bridge vendor --all status");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("--all found no bridge of the kind vendor"), std::string::npos) << none.err;
}
#endif

// Without the vendor's library the doctor says what it named and, here, that
// no vendor library is needed.
TEST_F(Cv1BridgeChoice, TheDoctorWithoutTheVendorsLibrarySaysWhatToUseInstead) {
    const CommandResult result = cv1("--bridge vendor:3 doctor");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find(std::string("FAILED: bridge found: the bridge library ") + CV1_VENDOR_LIBRARY +
                              " at device 3 (for this"),
              std::string::npos)
        << result.out;
#ifndef _WIN32
    EXPECT_NE(result.out.find("leave --bridge out or give --bridge usb"), std::string::npos) << result.out;
#endif
}

// Two sessions on one device would fight over its bus, however it is written;
// a simulated bridge is one converter.
TEST_F(Cv1BridgeChoice, RefusesOneDeviceTwiceAndSeveralInOneSimulatedBridge) {
    struct Case {
        const char* arguments;
        const char* says;
    };
    for (const Case& c : {Case{"--bridge vendor --bridge vendor:0,single status", "the bridge vendor:0,single is named twice"},
                          Case{"--bridge sim:split,devices=2 status", "simulator option 'devices=2' is for the simulator's library"},
                          Case{"--bridge lib:x.so:16 status", "unknown bridge 'lib:x.so:16'"}}) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace cv1::test
