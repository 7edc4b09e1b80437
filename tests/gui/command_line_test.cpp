// The program's --bridge option: a bridge it cannot use ends the run before
// any window opens, with one line saying why and exit code 2.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int exitCode;
    std::string output;
};

ProgramRun RunProgram(const std::string& arguments) {
    const std::string command = std::string(CV1_GUI_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string output;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(CommandLine, UnusableBridgesEndWithAMessageAndExitCodeTwo) {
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
    const ProgramRun run = RunProgram("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("--bridge"), std::string::npos) << run.output;
}

}  // namespace
