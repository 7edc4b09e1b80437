#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/terminal.h"
#include "platform/console_write_windows.h"

namespace cv1::platform {

namespace {

HANDLE consoleOf(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

bool isTerminal(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0 || _isatty(descriptor) == 0) return false;
    // The NUL device is a character device as well, so _isatty alone takes
    // input from nowhere for a person at a console; only a console has a
    // console mode.
    const HANDLE handle = consoleOf(stream);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::optional<std::size_t> terminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!isTerminal(stream) || GetConsoleScreenBufferInfo(consoleOf(stream), &info) == 0) return std::nullopt;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns <= 0) return std::nullopt;
    return static_cast<std::size_t>(columns);
}

// A stream with no console behind it (a terminal emulator's pipe, a file)
// gets the escape sequences a terminal takes, as on Unix.
void TerminalRows::startOfRow(std::size_t above) {
    std::fflush(stream_);
    const HANDLE console = consoleOf(stream_);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info) == 0) {
        if (above > 0) std::fprintf(stream_, "\x1b[%zuA", above);
        std::fputc('\r', stream_);
        return;
    }
    const SHORT row = static_cast<SHORT>(std::max<long long>(0, info.dwCursorPosition.Y - static_cast<long long>(above)));
    SetConsoleCursorPosition(console, COORD{0, row});
}

void TerminalRows::put(std::string_view text) {
    std::fflush(stream_);
    DWORD mode = 0;
    if (GetConsoleMode(consoleOf(stream_), &mode) == 0) {
        std::fwrite(text.data(), 1, text.size(), stream_);
        return;
    }
    writeToConsole(consoleOf(stream_), text);
}

void TerminalRows::clearRest() {
    const HANDLE console = consoleOf(stream_);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info) == 0) {
        std::fputs("\x1b[K", stream_);
        return;
    }
    const DWORD rest = static_cast<DWORD>(std::max(0, info.dwSize.X - info.dwCursorPosition.X));
    DWORD done = 0;
    FillConsoleOutputCharacterW(console, L' ', rest, info.dwCursorPosition, &done);
    FillConsoleOutputAttribute(console, info.wAttributes, rest, info.dwCursorPosition, &done);
}

void TerminalRows::endRow() { put("\n"); }

void TerminalRows::flush() { std::fflush(stream_); }

}  // namespace cv1::platform
