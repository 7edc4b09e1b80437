// cv1.exe in a Windows console: what the console shows is read back from its
// screen, as an operator would see it. The console is a pseudo console
// (Wine has one without a display); a helper process (this program, started
// with CV1_HOLD_CONSOLE) keeps it, this test attaches to it and starts
// cv1.exe on it with the console as its standard output and error.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "platform/wide_text_windows.h"

namespace {

using HPCON = void*;
using CreatePseudoConsoleCall = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, HPCON*);
using ClosePseudoConsoleCall = void(WINAPI*)(HPCON);
constexpr DWORD_PTR PseudoConsoleAttribute = 0x00020016;  // PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE
constexpr SHORT ConsoleColumns = 100;
constexpr SHORT ConsoleRows = 30;
constexpr DWORD CommandTimeoutMs = 60'000;

// The helper: it only keeps the console until the test ends it.
const bool holdingConsole = [] {
    if (std::getenv("CV1_HOLD_CONSOLE") == nullptr) return false;
    WaitForSingleObject(GetCurrentProcess(), INFINITE);
    return true;
}();

std::wstring ownPath() {
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    return path;
}

// A pseudo console with the helper on it, and this process attached to it.
class Console {
public:
    Console() {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        create_ = reinterpret_cast<CreatePseudoConsoleCall>(reinterpret_cast<void*>(GetProcAddress(kernel, "CreatePseudoConsole")));
        close_ = reinterpret_cast<ClosePseudoConsoleCall>(reinterpret_cast<void*>(GetProcAddress(kernel, "ClosePseudoConsole")));
        if (create_ == nullptr || close_ == nullptr) return;
        // What the pseudo console renders goes to a pipe nobody reads: big
        // enough that it never fills during a test.
        CreatePipe(&inRead_, &inWrite_, nullptr, 0);
        CreatePipe(&outRead_, &outWrite_, nullptr, 1 << 20);
        if (create_(COORD{ConsoleColumns, ConsoleRows}, inRead_, outWrite_, 0, &console_) != S_OK) return;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
        InitializeProcThreadAttributeList(list, 1, 0, &size);
        UpdateProcThreadAttribute(list, 0, PseudoConsoleAttribute, console_, sizeof console_, nullptr, nullptr);
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = list;
        SetEnvironmentVariableW(L"CV1_HOLD_CONSOLE", L"1");
        std::wstring command = L"\"" + ownPath() + L"\"";
        const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                            EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                                            &holder_);
        SetEnvironmentVariableW(L"CV1_HOLD_CONSOLE", nullptr);
        if (!started) return;
        FreeConsole();
        // The helper is on the console once it runs; until then attaching fails.
        while (!(attached_ = AttachConsole(holder_.dwProcessId) != 0)) {
            if (WaitForSingleObject(holder_.hProcess, 0) == WAIT_OBJECT_0) return;
            SwitchToThread();
        }
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, nullptr);
    }

    ~Console() {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        if (attached_) FreeConsole();
        if (holder_.hProcess != nullptr) {
            TerminateProcess(holder_.hProcess, 0);
            CloseHandle(holder_.hProcess);
            CloseHandle(holder_.hThread);
        }
        if (console_ != nullptr) close_(console_);
        for (HANDLE pipe : {inRead_, inWrite_, outRead_, outWrite_})
            if (pipe != nullptr) CloseHandle(pipe);
    }

    bool ready() const { return screen_ != INVALID_HANDLE_VALUE; }

    // Runs `command` with the console as its output; its exit code.
    DWORD run(std::wstring command) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = screen_;
        startup.hStdError = screen_;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return ~DWORD{0};
        WaitForSingleObject(process.hProcess, CommandTimeoutMs);
        DWORD code = ~DWORD{0};
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        return code;
    }

    // Every row of the screen buffer, as UTF-8, each ending in a line break.
    std::string screenText() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        std::string text;
        for (SHORT row = 0; row < info.dwSize.Y; ++row) {
            std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD got = 0;
            ReadConsoleOutputCharacterW(screen_, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &got);
            line.resize(got);
            text += cv1::platform::utf8FromWide(line) + "\n";
        }
        return text;
    }

private:
    CreatePseudoConsoleCall create_ = nullptr;
    ClosePseudoConsoleCall close_ = nullptr;
    HANDLE inRead_ = nullptr, inWrite_ = nullptr, outRead_ = nullptr, outWrite_ = nullptr;
    HPCON console_ = nullptr;
    std::string attributes_;
    PROCESS_INFORMATION holder_{};
    bool attached_ = false;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
};

std::wstring cv1Command(const std::string& arguments) {
    return L"\"" + cv1::platform::wideFromUtf8(CV1_EXECUTABLE) + L"\" " + cv1::platform::wideFromUtf8(arguments);
}

TEST(ConsoleOutput, TheConsoleShowsTheProgramsTextInItsOwnCharacters) {
    Console console;
    if (!console.ready()) GTEST_SKIP() << "no pseudo console here (Windows 10 1809 or later, or Wine, has one)";
    // A file that is not there: cv1 names it in its refusal.
    const DWORD code = console.run(cv1Command("firmware image \"Prüfung 固件.hex\" --model split -o out.bin"));
    const std::string screen = console.screenText();
    EXPECT_EQ(code, 2u) << screen;
    EXPECT_NE(screen.find("Prüfung 固件.hex"), std::string::npos) << screen;
}

TEST(ConsoleOutput, ProgressOnAConsoleIsDrawnWithoutEscapeSequences) {
    Console console;
    if (!console.ready()) GTEST_SKIP() << "no pseudo console here";
    const DWORD code = console.run(cv1Command("--bridge sim:split --bridge sim:emulator status"));
    const std::string screen = console.screenText();
    EXPECT_EQ(code, 0u) << screen;
    // Each unit's line drawn in place however often it changed, then the
    // table: two rows, the table's head and its two rows, and nothing else;
    // a console showing escape sequences as text shows them as "←[2A".
    std::size_t rows = 0;
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(' ') != std::string::npos) ++rows;
    EXPECT_EQ(rows, 5u) << screen;
    EXPECT_NE(screen.find("sim:emulator  DP Emulator  V01.02.0A.00.00.  ok"), std::string::npos) << screen;
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << screen;
    EXPECT_FALSE(std::regex_search(screen, std::regex("\\[[0-9]*[AK]"))) << screen;
}

}  // namespace
