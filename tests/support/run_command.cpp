#include "run_command.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#if defined(_WIN32)
#define NOMINMAX
#include <windows.h>
#endif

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
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// A file the child inherits as one of its standard handles.
HANDLE inheritedFile(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program directly, not through cmd: cmd under Wine now and then
// fails to start a program that is there, and nothing here needs a shell.
int runProgram(const std::string& commandLine, const std::string& inputPath, const std::string& outPath,
               const std::string& errPath) {
    const HANDLE in = inheritedFile(inputPath.empty() ? L"NUL" : wide(inputPath), GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = inheritedFile(wide(outPath), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = inheritedFile(wide(errPath), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring line = wide(commandLine);
    const auto start = [&] {
        return CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0;
    };
    // Wine on a loaded machine now and then fails to start a program that is
    // there (an internal error, before the program runs a line): only that is
    // tried once more, and said, as scripts/test.sh's rerun list does for
    // whole test programs.
    bool started = start();
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
        std::fprintf(stderr, "runCommand: Windows did not start %s (internal error); starting it once more\n",
                     commandLine.c_str());
        started = start();
    }
    const DWORD startError = started ? 0 : GetLastError();
    for (HANDLE handle : {in, out, err})
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (!started) {
        std::ofstream(errPath, std::ios::app) << "could not start " << commandLine << " (error " << startError << ")\n";
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
#else
int runProgram(const std::string& commandLine, const std::string& inputPath, const std::string& outPath,
               const std::string& errPath) {
    const std::string line = commandLine + " <" + quoted(inputPath.empty() ? "/dev/null" : inputPath) + " >" +
                             quoted(outPath) + " 2>" + quoted(errPath);
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace

CommandResult runCommand(const std::string& commandLine, const std::string& inputPath) {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path() /
                      ("cv1-run-" + std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
    const auto outPath = base.string() + ".out";
    const auto errPath = base.string() + ".err";
    const int exitCode = runProgram(commandLine, inputPath, outPath, errPath);
    CommandResult result{exitCode, slurp(outPath), slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace cv1::test
