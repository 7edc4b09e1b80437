// The program's command line: options it does not know end the run before
// any window opens, with its usage and exit code 2; a --bridge value it
// cannot use (malformed, or given twice) becomes the reason its window shows.

#include <gtest/gtest.h>
#include <wx/cmdline.h>

#include <array>
#include <cstdio>
#include <string>
#include "gui/app.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

#ifdef _WIN32
// A Windows program without a console answers with a message box instead of
// a line on stderr, which a pipe cannot read.
#define SKIP_WITHOUT_STDERR() GTEST_SKIP() << "the window program reports in a message box on Windows"
#else
#define SKIP_WITHOUT_STDERR() (void)0
#endif

struct ProgramRun {
    int exitCode;
    std::string output;
};

ProgramRun RunProgram(const std::string& arguments) {
#ifdef _WIN32
    (void)arguments;
    return {-1, {}};
#else
    const std::string command = std::string(CV1_GUI_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string output;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
#endif
}

TEST(CommandLine, AnUnknownOptionEndsWithTheUsageAndExitCodeTwo) {
    SKIP_WITHOUT_STDERR();
    const ProgramRun run = RunProgram("--no-such-option");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("Unknown long option"), std::string::npos) << run.output;
}

cv1::gui::ProgramOptions Read(const wxString& arguments) {
    wxCmdLineParser parser;
    cv1::gui::AddProgramOptions(parser);
    parser.SetCmdLine(arguments);
    EXPECT_EQ(parser.Parse(false), 0) << arguments;
    return cv1::gui::ReadProgramOptions(parser);
}

TEST(CommandLine, ABridgeValueThatCannotBeUsedIsTheReasonNotAnEnd) {
    struct Case {
        const char* arguments;
        const char* says;  // empty: usable
        const char* bridge;
    };
    const Case cases[] = {
        {"--bridge sim:split", "", "sim:split"},
        {"--bridge nonsense", "The bridge given with --bridge cannot be used: unknown bridge 'nonsense'", ""},
        {"--bridge sim:bogus", "unknown simulator option 'bogus'", ""},
        {"--bridge sim:split --bridge sim:emulator",
         "--bridge was given 2 times (sim:split, sim:emulator), and the window works with one converter", ""},
        {"--bridge=sim:split --hub-tool tool --bridge sim:split", "--bridge was given 2 times", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const cv1::gui::ProgramOptions options = Read(c.arguments);
        if (*c.says == '\0') {
            EXPECT_EQ(options.bridgeProblem, "");
            EXPECT_EQ(options.bridge.text, c.bridge);
        } else {
            EXPECT_NE(options.bridgeProblem.find(c.says), std::string::npos) << options.bridgeProblem;
        }
    }
    EXPECT_EQ(Read("--hub-tool tool --trace t.log").hubTool, "tool");
    EXPECT_EQ(Read("--hub-tool tool --trace t.log").traceFile, "t.log");
}

TEST(CommandLine, HelpNamesTheBridgeOption) {
    SKIP_WITHOUT_STDERR();
    const ProgramRun run = RunProgram("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("--bridge"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--hub-tool"), std::string::npos) << run.output;
}

}  // namespace
