#include <io.h>
#include <windows.h>

#include "platform/terminal.h"

namespace cv1::platform {

bool isTerminal(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0 || _isatty(descriptor) == 0) return false;
    // The NUL device is a character device as well, so _isatty alone takes
    // input from nowhere for a person at a console; only a console has a
    // console mode.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool acceptsCursorMoves(std::FILE* stream) {
    if (!isTerminal(stream)) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) == 0) return false;
    return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace cv1::platform
