#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace cv1::platform {

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::optional<std::size_t> terminalColumns(std::FILE* stream) {
    winsize size{};
    if (!isTerminal(stream) || ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return size.ws_col;
}

void TerminalRows::startOfRow(std::size_t above) {
    if (above > 0) std::fprintf(stream_, "\x1b[%zuA", above);
    std::fputc('\r', stream_);
}

void TerminalRows::put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream_); }

void TerminalRows::clearRest() { std::fputs("\x1b[K", stream_); }

void TerminalRows::endRow() { std::fputc('\n', stream_); }

void TerminalRows::flush() { std::fflush(stream_); }

}  // namespace cv1::platform
