// Running the console tool for real, with the stand-in program: what reaches
// the reader, what the observer sees, and the runs that go wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "environment.h"
#include "hubtool/hub_tool_run.h"
#include "hubtool/hub_tool_verdict.h"
#include "platform/child_process.h"
#include "platform/program_search.h"
#include "recording_observer.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;
using hubtool::HubToolMode;
using hubtool::HubToolStatus;

hubtool::HubToolLocation standIn() { return {fs::path(CV1_STAND_IN_TOOL), {}}; }

class HubToolRun : public ::testing::Test {
protected:
    void TearDown() override { setEnvironment("CV1_STAND_IN_SCRIPT", nullptr); }

    hubtool::HubToolRun run(const char* script, HubToolMode mode = HubToolMode::Update) {
        setEnvironment("CV1_STAND_IN_SCRIPT", script);
        return hubtool::RunHubTool(mode, standIn(), observer);
    }

    RecordingObserver observer;
};

TEST_F(HubToolRun, VersionQueryAsksWithF0AndUpdateWithoutArgumentsNeitherGetsInput) {
    EXPECT_EQ(run("probe", HubToolMode::VersionQuery).output, "arguments: /F0\r\ninput: none\r\n");
    EXPECT_EQ(run("probe", HubToolMode::Update).output, "arguments:\r\ninput: none\r\n");

    // Blanks in the program's path split nothing off as an argument.
    ScratchFolder scratch;
    fs::create_directories(scratch / "a folder");
    const fs::path spaced = scratch / "a folder" / "hub tool.exe";
    fs::copy_file(CV1_STAND_IN_TOOL, spaced);
    EXPECT_EQ(hubtool::RunHubTool(HubToolMode::VersionQuery, {spaced, {}}, observer).output,
              "arguments: /F0\r\ninput: none\r\n");
}

TEST_F(HubToolRun, VersionQueryGivesTheVersionLine) {
    struct Case {
        const char* script;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"version", "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0"},
        {"version-without-pd", "Hub[1] FW Version is 0123 , Device found\r\nHub[1] FW Vers"},
        // Markers broken across pipe reads are found in the whole output.
        {"version-split", "Hub[1] FW Version is 0456 , PD FW Version is 0A0B0C0D0E0"},
        {"no-hub", "VER..."},
    };
    for (const Case& c : cases) {
        const hubtool::HubToolRun result = run(c.script, HubToolMode::VersionQuery);
        EXPECT_EQ(result.problem, "") << c.script;
        EXPECT_EQ(hubtool::ScanVersionLine(result.output).text, c.line) << c.script;
    }
}

TEST_F(HubToolRun, UpdateShowsEveryKnownLineThenEndsWithPhaseAndLastChunk) {
    const hubtool::HubToolRun result = run("update-pass");
    EXPECT_TRUE(hubtool::UpdatePassed(result.output));
    ASSERT_EQ(observer.statuses.size(), 8u);
    EXPECT_EQ(observer.statuses[0], (HubToolStatus{"Hub[1]_FW_Update_Start...\r\n", 1, true}));
    EXPECT_EQ(observer.statuses[6],
              (HubToolStatus{"PD_FW_Update_Start block 2...    Write_FW_to_20000 ...\r\n", 7, true}));
    EXPECT_EQ(observer.statuses[7], (HubToolStatus{"Update PASS  Return_Value = 0x1\r\n", 101, false}));
    EXPECT_EQ(observer.endings, std::vector<std::string>{"Update PASS  Return_Value = 0x1\r\n"});
}

TEST_F(HubToolRun, VerdictOfEachUpdateScript) {
    struct Case {
        const char* script;
        bool passed;
        std::string ending;
    };
    const std::vector<Case> cases = {
        {"update-fail", false, "PD_FW_Update_Start block 2...Return_Value = 0x0\r\n"},
        {"update-pass-without-line-end", false, "Update PASS  Return_Value = 0x1"},
        {"pass-in-the-middle", false, "Update PASS  Done\r\n"},
        // Standard error shares the pipe with standard output.
        {"error-stream", true, "Update PASS  Return_Value = 0x1\r\n"},
        {"silent", false, ""},
        {"exit-at-once", false, ""},
    };
    for (const Case& c : cases) {
        observer.endings.clear();
        const hubtool::HubToolRun result = run(c.script);
        EXPECT_EQ(result.problem, "") << c.script;
        EXPECT_EQ(hubtool::UpdatePassed(result.output), c.passed) << c.script;
        EXPECT_EQ(observer.endings, std::vector<std::string>{c.ending}) << c.script;
    }
}

TEST_F(HubToolRun, EachWriteIsAReadOfItsOwnAndTwoLinesInOneWriteCountOnce) {
    run("two-lines-in-one-write");
    EXPECT_EQ(observer.statuses, (std::vector<HubToolStatus>{{"    erasing...\r\n    Writing...\r\n", 1, true}}));

    observer.statuses.clear();
    run("many-lines");
    ASSERT_EQ(observer.statuses.size(), 104u);
    EXPECT_TRUE(observer.statuses[99].shown);
    EXPECT_EQ(observer.statuses[100], (HubToolStatus{"    Writing...\r\n", 101, false}));
    EXPECT_EQ(observer.statuses[102].barPosition, 103);
    EXPECT_EQ(observer.statuses[103], (HubToolStatus{"Update PASS  Return_Value = 0x1\r\n", 101, false}));
}

TEST_F(HubToolRun, ProgramThatCannotStartGivesEmptyOutputAndSaysWhy) {
    ScratchFolder folder;
    std::ofstream(folder / "not-a-program") << "plain text\n";
    for (const fs::path& program : {folder / "missing", folder / "not-a-program", folder.path()}) {
        const hubtool::HubToolRun result =
            hubtool::RunHubTool(HubToolMode::Update, {program, {}}, observer);
        EXPECT_EQ(result.output, "") << program;
        EXPECT_NE(result.problem, "") << program;
    }
    EXPECT_TRUE(observer.statuses.empty());
    EXPECT_TRUE(observer.endings.empty());
#if !defined(_WIN32)
    // Windows tells a program by its content only when starting it.
    EXPECT_NE(hubtool::LocateHubTool((folder / "not-a-program").string()).problem, "");
#endif
    EXPECT_NE(hubtool::LocateHubTool((folder / "missing").string()).problem, "");
}

TEST_F(HubToolRun, CrashGarbageAndFloodAreReadToTheEnd) {
    const hubtool::HubToolRun crashed = run("crash");
    EXPECT_EQ(crashed.output, "    erasing...\r\n");
    EXPECT_NE(crashed.exitCode, 0);

    // Zero bytes are left out; what the bytes mean depends on the system.
    const hubtool::HubToolRun garbage = run("garbage");
    EXPECT_EQ(garbage.output.find('\0'), std::string::npos);
#if !defined(_WIN32)
    // Bytes that are no UTF-8 become U+FFFD.
    EXPECT_EQ(garbage.output, "\xEF\xBF\xBD\xEF\xBF\xBD\x01 bin\xEF\xBF\xBD" "ary\r\nReturn_Value = 0x1\r\n");
#endif
    EXPECT_TRUE(hubtool::UpdatePassed(garbage.output));

    const hubtool::HubToolRun flood = run("flood");
    EXPECT_EQ(flood.output.size(), 10u * 1024u * 1002u + 20u);
    EXPECT_TRUE(hubtool::UpdatePassed(flood.output));
}

TEST(ChildProcess, PiecesNeverExceedTheLargestAskedFor) {
    setEnvironment("CV1_STAND_IN_SCRIPT", "flood");
    std::size_t total = 0;
    std::size_t largest = 0;
    const platform::ChildRun run =
        platform::runChildProcess(CV1_STAND_IN_TOOL, {}, 4095, [&](std::string_view piece) {
            total += piece.size();
            largest = std::max(largest, piece.size());
        });
    setEnvironment("CV1_STAND_IN_SCRIPT", nullptr);
    EXPECT_EQ(run.startProblem, "");
    EXPECT_EQ(total, 10u * 1024u * 1002u + 20u);
    EXPECT_EQ(largest, 4095u);
}

TEST(ProgramSearch, ApplicationFolderThenAbsolutePathEntriesNeverTheCurrentFolder) {
    ScratchFolder scratch;
    const fs::path application = scratch / "application";
    const fs::path first = scratch / "first";
    const fs::path second = scratch / "second";
    const fs::path current = scratch / "current";
    for (const fs::path& folder : {application, first, second, current}) fs::create_directories(folder);
    const auto plant = [](const fs::path& folder) {
        fs::copy_file(CV1_STAND_IN_TOOL, folder / "tool");
        return folder / "tool";
    };
#if defined(_WIN32)
    const std::string separator = ";";
#else
    const std::string separator = ":";
#endif
    const std::string path = separator + "current" + separator + first.string() + separator + second.string();
    const fs::path before = fs::current_path();
    fs::current_path(scratch.path());
    plant(current);
    EXPECT_EQ(platform::findProgram("tool", application, path), std::nullopt) << "the current folder was searched";
    plant(second);
    EXPECT_EQ(platform::findProgram("tool", application, path), second / "tool");
    plant(first);
    EXPECT_EQ(platform::findProgram("tool", application, path), first / "tool");
    plant(application);
    EXPECT_EQ(platform::findProgram("tool", application, path), application / "tool");
    fs::current_path(before);

#if !defined(_WIN32)
    // A file nobody may run is passed over.
    fs::permissions(application / "tool", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(platform::findProgram("tool", application, path), first / "tool");
#endif
}

}  // namespace
}  // namespace cv1::test
