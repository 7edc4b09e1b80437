#include "platform/child_process.h"

#include <windows.h>

#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/wide_text_windows.h"

namespace cv1::platform {
namespace {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    HANDLE* receive() { return &handle_; }
    void reset() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// One argument as the C runtime's command-line parser reads it back:
// backslashes are literal except before a quote.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::string failure(const std::string& what) { return what + ": " + systemErrorText(GetLastError()); }

}  // namespace

ChildRun runChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::size_t largestPiece, const std::function<void(std::string_view)>& onPiece) {
    const std::wstring programPath = program.wstring();
    std::wstring commandLine;
    appendQuoted(commandLine, programPath);
    for (const std::string& argument : arguments) {
        commandLine += L' ';
        appendQuoted(commandLine, wideFromUtf8(argument));
    }

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd;
    Handle writeEnd;
    if (!CreatePipe(readEnd.receive(), writeEnd.receive(), &inheritable, 0)) return {failure("cannot create a pipe"), 0};
    // The child writes; our end of the pipe stays ours.
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    // Reading input gives end-of-file at once: the program has nobody to
    // ask. Without any input handle, Wine hands the program the terminal,
    // where a read waits for ever.
    Handle noInput(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                               0, nullptr));
    if (noInput.get() == INVALID_HANDLE_VALUE) return {failure("cannot open the NUL device"), 0};

    // Of all inheritable handles of this process, the child gets only these:
    // the empty input and the pipe's write end as its output and error.
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<unsigned char> listStorage(listSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listStorage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &listSize))
        return {failure("cannot prepare the program's start"), 0};
    HANDLE inherited[] = {noInput.get(), writeEnd.get()};
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof(inherited), nullptr, nullptr) != 0;
    if (!listed) {
        const std::string problem = failure("cannot prepare the program's start");
        DeleteProcThreadAttributeList(attributes);
        return {problem, 0};
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = noInput.get();
    startup.StartupInfo.hStdOutput = writeEnd.get();
    startup.StartupInfo.hStdError = writeEnd.get();
    startup.lpAttributeList = attributes;

    PROCESS_INFORMATION process{};
    std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(L'\0');
    // The program is named in full, so Windows searches nothing, least of
    // all the current folder.
    const BOOL started = CreateProcessW(programPath.c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                        &startup.StartupInfo, &process);
    const DWORD startError = started ? 0 : GetLastError();
    DeleteProcThreadAttributeList(attributes);
    // Only the child may hold the write end, or the end of the program
    // would never show as a broken pipe here.
    writeEnd.reset();
    noInput.reset();
    if (!started) return {"cannot start " + utf8FromWide(programPath) + ": " + systemErrorText(startError), 0};
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);

    // A reader that fails stops being fed, but the pipe is still drained:
    // a program that can no longer write might stop halfway through a flash.
    std::exception_ptr readerFailure;
    std::vector<char> buffer(largestPiece);
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(readEnd.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) || count == 0)
            break;
        if (readerFailure) continue;
        try {
            onPiece(std::string_view(buffer.data(), count));
        } catch (...) {
            readerFailure = std::current_exception();
        }
    }
    readEnd.reset();

    WaitForSingleObject(processHandle.get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(processHandle.get(), &exitCode);
    if (readerFailure) std::rethrow_exception(readerFailure);
    return {{}, static_cast<int>(exitCode)};
}

}  // namespace cv1::platform
