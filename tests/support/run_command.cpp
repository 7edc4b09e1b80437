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

CommandResult runCommand(const std::string& commandLine) {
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

}  // namespace cv1::test
