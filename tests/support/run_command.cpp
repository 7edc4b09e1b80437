#include "run_command.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace cv1::test {

namespace {

std::string slurp(const std::filesystem::path& path) {
#if defined(_WIN32)
    // Text mode: a Windows program's standard output ends its lines in CR LF,
    // which the tests compare as plain line ends.
    std::ifstream in(path);
#else
    std::ifstream in(path, std::ios::binary);
#endif
    return {std::istreambuf_iterator<char>(in), {}};
}

int exitCodeOf(int status) {
#if defined(_WIN32)
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace

bool isOneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

std::string quoted(const std::string& argument) {
#if defined(_WIN32)
    return "\"" + argument + "\"";
#else
    std::string text = "'";
    for (char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
#endif
}

namespace {

#if defined(_WIN32)
// What cmd answers when it could not start the program at all. Under Wine on
// a loaded machine that happens now and then to a program that is there;
// our programs never end with this code themselves.
constexpr int ProgramNotStarted = 9009;

// Each start that failed so is written where the test run's summary lists
// its reruns (scripts/test.sh sets the file).
void noteRerun(const std::string& commandLine) {
    if (const char* log = std::getenv("CV1_RERUN_LOG")) {
        std::ofstream(log, std::ios::app) << "cmd did not start " << commandLine << " (exit 9009); run again\n";
    }
}
#endif

CommandResult runOnce(const std::string& commandLine) {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path() /
                      ("cv1-run-" + std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
    const auto outPath = base.string() + ".out";
    const auto errPath = base.string() + ".err";
    std::string line = commandLine + " >" + quoted(outPath) + " 2>" + quoted(errPath);
#if defined(_WIN32)
    // cmd /c drops the first and the last quote of a line that holds more
    // than two; one more pair around the whole line keeps the quoting intact.
    line = "\"" + line + "\"";
#endif
    const int status = std::system(line.c_str());
    CommandResult result{exitCodeOf(status), slurp(outPath), slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result = runOnce(commandLine);
#if defined(_WIN32)
    if (result.exitCode == ProgramNotStarted && result.out.empty()) {
        noteRerun(commandLine);
        result = runOnce(commandLine);
    }
#endif
    return result;
}

}  // namespace cv1::test
