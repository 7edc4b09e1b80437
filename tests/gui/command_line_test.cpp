// The program's --bridge option: a bridge it cannot use ends the run before
// any window opens, with one line saying why and exit code 2.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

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

TEST(CommandLine, UnusableBridgesEndWithAMessageAndExitCodeTwo) {
    SKIP_WITHOUT_STDERR();
    struct Case {
        const char* arguments;
        const char* says;
    };
    const Case cases[] = {
        {"--bridge nonsense", "ZorvanC_V1: unknown bridge 'nonsense'"},
        {"--bridge sim:bogus", "ZorvanC_V1: unknown simulator option 'bogus'"},
        {"--no-such-option", "Unknown long option"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(CommandLine, HelpNamesTheBridgeOption) {
    SKIP_WITHOUT_STDERR();
    const ProgramRun run = RunProgram("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("--bridge"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--hub-tool"), std::string::npos) << run.output;
}

}  // namespace
