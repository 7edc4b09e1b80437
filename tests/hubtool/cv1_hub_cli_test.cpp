// cv1 hub, run as the operator runs it, with the stand-in console tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "environment.h"
#include "file_contents.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;

// Runs in a scratch folder of its own, so that Setting.ini lands there.
class Cv1Hub : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(folder.path());
    }
    void TearDown() override {
        fs::current_path(previous);
        setEnvironment("CV1_STAND_IN_SCRIPT", nullptr);
    }

    CommandResult hub(const std::string& arguments, const char* script = nullptr) {
        setEnvironment("CV1_STAND_IN_SCRIPT", script);
        return runCommand(quoted(CV1_EXECUTABLE) + " hub " + arguments);
    }
    static std::string withStandIn(const std::string& command) {
        return command + " --hub-tool " + quoted(CV1_STAND_IN_TOOL);
    }

    ScratchFolder folder;
    fs::path previous;
};

TEST_F(Cv1Hub, ScanPrintsTheVersionLineAndFailsWithoutTheHub) {
    const CommandResult found = hub(withStandIn("scan"), "version");
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out, "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0\n");

    const CommandResult missing = hub(withStandIn("scan"), "no-hub");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "VER...\n");
    EXPECT_NE(missing.err.find("Hub[1] FW Version is"), std::string::npos) << missing.err;

    const CommandResult noTool = hub("scan --hub-tool " + quoted((folder / "absent").string()));
    EXPECT_EQ(noTool.exitCode, 1);
    EXPECT_EQ(noTool.out, "VER...\n");
    EXPECT_NE(noTool.err.find("--hub-tool"), std::string::npos) << noTool.err;
}

TEST_F(Cv1Hub, UpdateShowsProgressOnStandardErrorAndPassesOnlyOnTheExactEnding) {
    std::ofstream("hub.bin") << "hub";
    ASSERT_EQ(hub("files --hub hub.bin").exitCode, 0);
    const CommandResult passed = hub(withStandIn("update"), "update-pass");
    EXPECT_EQ(passed.exitCode, 0) << passed.err;
    EXPECT_EQ(passed.out, "Upgrade completed\n");
    // What the tool will write, before it runs.
    EXPECT_TRUE(passed.err.starts_with("Hub1Bin=" + (folder / "hub.bin").string() + "\nPD1Bin=(none)\n")) << passed.err;
    EXPECT_NE(passed.err.find("] 1% Hub[1]_FW_Update_Start...\n"), std::string::npos) << passed.err;
    EXPECT_NE(passed.err.find("] 6% PD_FW_Update_Start block 1...    Write_FW_to_30000 ...\n"), std::string::npos);
    EXPECT_NE(passed.err.find("\nUpdate PASS  Return_Value = 0x1\n"), std::string::npos);

    for (const char* script : {"update-fail", "pass-in-the-middle", "update-pass-without-line-end", "silent"}) {
        const CommandResult failed = hub(withStandIn("update"), script);
        EXPECT_EQ(failed.exitCode, 1) << script;
        EXPECT_EQ(failed.out, "Upgrade fail !!!\n") << script;
        EXPECT_NE(failed.err.find("not updated"), std::string::npos) << failed.err;
    }
}

TEST_F(Cv1Hub, UpdateRefusesToStartWithoutRecordedFilesOrTool) {
    const fs::path runs = folder / "runs.txt";
    setEnvironment("CV1_STAND_IN_TRACE", runs.string().c_str());
    struct Refusal {
        const char* name;
        std::string settings;  // empty: no Setting.ini
        std::string tool;
        std::string said;
    };
    const std::string hubFile = (folder / "hub.bin").string();
    const std::vector<Refusal> refusals = {
        {"no Setting.ini", "", withStandIn("update"), "names no hub or PD firmware file"},
        {"no files in it", "[Config]\r\nHub1Bin=\r\n", withStandIn("update"), "cv1 hub files --hub FILE --pd FILE"},
        {"a recorded file gone", "[Config]\r\nPD1Bin=" + (folder / "gone.bin").string() + "\r\n", withStandIn("update"),
         "(PD1Bin in "},
        {"no tool", "[Config]\r\nHub1Bin=" + hubFile + "\r\n",
         "update --hub-tool " + quoted((folder / "absent").string()), "--hub-tool"},
    };
    std::ofstream("hub.bin") << "hub";
    for (const Refusal& refusal : refusals) {
        fs::remove("Setting.ini");
        if (!refusal.settings.empty()) std::ofstream("Setting.ini", std::ios::binary) << refusal.settings;
        // A tool that would report a pass had it been run.
        const CommandResult refused = hub(refusal.tool, "update-pass");
        EXPECT_EQ(refused.exitCode, 2) << refusal.name;
        EXPECT_EQ(refused.out, "") << refusal.name;
        EXPECT_NE(refused.err.find(refusal.said), std::string::npos) << refusal.name << ": " << refused.err;
    }
    EXPECT_FALSE(fs::exists(runs)) << readFile(runs);
    setEnvironment("CV1_STAND_IN_TRACE", nullptr);
}

TEST_F(Cv1Hub, ToolIsFoundBesideCv1ThenOnPathButNotInTheCurrentFolder) {
    const fs::path application = folder / "application";
    const fs::path onPath = folder / "on-path";
    fs::create_directories(application);
    fs::create_directories(onPath);
    const fs::path cv1 = application / fs::path(CV1_EXECUTABLE).filename();
    fs::copy_file(CV1_EXECUTABLE, cv1);
    const std::string toolName = "VLIHubWinUSBConsoleTool.exe";
    setEnvironment("CV1_STAND_IN_SCRIPT", "version");
    const std::string scan = quoted(cv1.string()) + " hub scan";
    const std::string pathBefore = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";

    fs::copy_file(CV1_STAND_IN_TOOL, folder / toolName);  // the current folder
    EXPECT_EQ(runCommand(scan).exitCode, 1);

    fs::copy_file(CV1_STAND_IN_TOOL, onPath / toolName);
#if defined(_WIN32)
    const std::string separator = ";";
#else
    const std::string separator = ":";
#endif
    setEnvironment("PATH", (onPath.string() + separator + pathBefore).c_str());
    const CommandResult fromPath = runCommand(scan);
    setEnvironment("PATH", pathBefore.c_str());
    EXPECT_EQ(fromPath.exitCode, 0) << fromPath.err;

    fs::copy_file(CV1_STAND_IN_TOOL, application / toolName);
    const CommandResult beside = runCommand(scan);
    EXPECT_EQ(beside.exitCode, 0) << beside.err;
    EXPECT_EQ(beside.out, "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0\n");
}

TEST_F(Cv1Hub, FilesRecordsReadableFilesAndRefusesTheRest) {
    std::ofstream("hub.bin") << "hub";
    std::ofstream("pd.bin") << "pd";
    std::ofstream("Setting.ini", std::ios::binary) << "[Tool]\r\nPort=3\r\n";

    const CommandResult both = hub("files --hub hub.bin --pd pd.bin");
    EXPECT_EQ(both.exitCode, 0) << both.err;
    const std::string hubPath = (folder / "hub.bin").string();
    const std::string pdPath = (folder / "pd.bin").string();
    const std::string recorded = "[Tool]\r\nPort=3\r\n[Config]\r\nHub1Bin=" + hubPath + "\r\nPD1Bin=" + pdPath + "\r\n";
    EXPECT_EQ(readFile("Setting.ini"), recorded);
    EXPECT_EQ(both.out, "Hub1Bin=" + hubPath + "\nPD1Bin=" + pdPath + "\n");

    struct Refusal {
        std::string arguments;
        std::string said;
    };
    const std::vector<Refusal> refusals = {
        {"files --hub hub.bin --pd missing.bin", "File could not be opend 2"},
#if !defined(_WIN32)
        // Windows allows no line break in a file name.
        {"files --hub " + quoted("two\nlines.bin"), "line break"},
#endif
        {"files --pd .", "File could not be opend "},
        {"files", "--hub"},
    };
#if !defined(_WIN32)
    std::ofstream("two\nlines.bin") << "x";
#endif
    for (const Refusal& refusal : refusals) {
        const CommandResult refused = hub(refusal.arguments);
        EXPECT_EQ(refused.exitCode, 2) << refusal.arguments;
        EXPECT_NE(refused.err.find(refusal.said), std::string::npos) << refused.err;
        EXPECT_EQ(readFile("Setting.ini"), recorded) << refusal.arguments;
    }

    fs::permissions("Setting.ini", fs::perms::owner_read);
    const CommandResult readOnly = hub("files --pd pd.bin");
    EXPECT_EQ(readOnly.exitCode, 1);
    EXPECT_NE(readOnly.err.find("read-only"), std::string::npos) << readOnly.err;
    EXPECT_EQ(readFile("Setting.ini"), recorded);
}

}  // namespace
}  // namespace cv1::test
