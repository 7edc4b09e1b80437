// cv1 edid set, write, study and export against the simulated converter, run
// as the operator runs them; and cv1 reset telling a refused pin change.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "default_monitors.h"
#include "edid/edid_text.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

CommandResult cv1(const std::string& arguments) { return runCommand(quoted(CV1_EXECUTABLE) + " " + arguments); }

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Cv1EdidTransfer : public ::testing::Test {
protected:
    std::string bridge(const std::string& words) {
        return "--bridge " + quoted("sim:" + words + ",flash=" + (folder / "flash.bin").string());
    }
    std::string file(const std::string& name) { return quoted((folder / name).string()); }

    ScratchFolder folder;
};

TEST_F(Cv1EdidTransfer, SetThenExportGivesTheGeneratedBytesBack) {
    for (const char* model : {"split", "emulator"}) {
        for (const std::string choice : {"Default", "2560x1440@60", "7680x2160@60", "--custom 1600 900 60"}) {
            SCOPED_TRACE(std::string(model) + " " + choice);
            const CommandResult set = cv1(bridge(model) + " edid set " + choice);
            ASSERT_EQ(set.exitCode, 0) << set.err;
            EXPECT_TRUE(contains(set.err, "EDID OK")) << set.err;
            EXPECT_TRUE(contains(set.err, " 100% [#########################]")) << set.err;  // a full bar

            const CommandResult exported = cv1(bridge(model) + " edid export -o " + file("back.bin"));
            ASSERT_EQ(exported.exitCode, 0) << exported.err;
            const CommandResult generated =
                cv1("edid generate " + choice + " --model " + model + " -o " + file("expected.bin"));
            ASSERT_EQ(generated.exitCode, 0) << generated.err;
            EXPECT_EQ(fileBytes(folder / "back.bin"), fileBytes(folder / "expected.bin"));
        }
    }
}

TEST_F(Cv1EdidTransfer, WriteTakesAFileAndExportShowsItAsText) {
    const std::string text = edid::ShowEdidText(sim::DefaultMonitorEdid(0), false);
    putFile(folder / "monitor.txt", text);
    const CommandResult write = cv1(bridge("emulator") + " edid write " + file("monitor.txt"));
    ASSERT_EQ(write.exitCode, 0) << write.err;

    const CommandResult exported = cv1(bridge("emulator") + " edid export");
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string expected = text;
    std::erase(expected, '\r');
    EXPECT_EQ(exported.out, expected);
}

TEST_F(Cv1EdidTransfer, StudyBringsTheMonitorOfEachOutput) {
    const Bytes own = sim::DefaultMonitorEdid(1);
    putFile(folder / "own.bin", std::string(own.begin(), own.end()));
    struct Case {
        std::string words;
        std::string arguments;
        Bytes expected;
    };
    const Case cases[] = {
        {"split", "--out 1", sim::DefaultMonitorEdid(0)},
        {"split", "--out 2", sim::DefaultMonitorEdid(1)},
        {"split,sink1=" + (folder / "own.bin").string(), "", own},
        {"emulator,sink1=" + (folder / "own.bin").string(), "", own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words + " " + c.arguments);
        const CommandResult study = cv1(bridge(c.words) + " edid study " + c.arguments + " -o " + file("study.bin"));
        ASSERT_EQ(study.exitCode, 0) << study.err;
        Bytes expected = c.expected;
        expected.resize(256, 0x00);  // Save fills a binary file up to 256 bytes
        EXPECT_EQ(fileBytes(folder / "study.bin"), expected);
    }
}

TEST_F(Cv1EdidTransfer, DeviceFailuresEndWithTheirMessageAndExitOne) {
    struct Case {
        std::string arguments;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {bridge("emulator,edid-timeout=1:2:3") + " edid set Default", {"Edid Err!!!"}},
        {bridge("emulator,edid-never-ready") + " edid set Default", {"usb fail!!!", "Edid Err!!!"}},
        {bridge("emulator,no-sink1") + " edid study", {"Edid read error!!!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        std::size_t at = 0;
        for (const std::string& message : c.messages) {
            at = result.err.find(message, at);
            EXPECT_NE(at, std::string::npos) << message << " missing or out of order in\n" << result.err;
        }
        EXPECT_FALSE(contains(result.err, "EDID OK"));
    }
}

TEST_F(Cv1EdidTransfer, RefusesFilesItCannotWriteBeforeTouchingTheConverter) {
    putFile(folder / "empty.txt", "");
    putFile(folder / "junk.txt", "00 FF zz");
    putFile(folder / "long.txt", edid::ShowEdidText(Bytes(528, 0x00), false));
    for (const char* name : {"missing.txt", "empty.txt", "junk.txt", "long.txt"}) {
        SCOPED_TRACE(name);
        const CommandResult result = cv1(bridge("emulator") + " edid write " + file(name));
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_FALSE(result.err.empty());
        EXPECT_FALSE(contains(result.err, "EDID update in progress"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "flash.bin"));
}

TEST(Cv1Reset, SaysSoWhenTheBridgeRefusesThePinChange) {
    const CommandResult result = cv1("--bridge sim:emulator,pins-refused reset");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(contains(result.out, "Reset pulse sent")) << result.out;
    EXPECT_TRUE(contains(result.err, "refused to drive the reset line")) << result.err;
}

}  // namespace
}  // namespace cv1::test
