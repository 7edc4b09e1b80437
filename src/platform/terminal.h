#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>

namespace cv1::platform {

// Whether `stream` is a terminal a person is looking at (not a pipe or file).
bool isTerminal(std::FILE* stream);

// How many columns the terminal `stream` shows, or nothing when it is no
// terminal or does not say.
std::optional<std::size_t> terminalColumns(std::FILE* stream);

// Rows of a terminal rewritten in place, with UTF-8 text. On a Unix
// terminal by its escape sequences; on a Windows console by the console's
// own calls and wide characters, since consoles that accept the flag for
// escape sequences do not all act on it (Wine's prints them as text) and
// the bytes of a UTF-8 character written apart come out as garbage. A
// stream without a console behind it gets the escape sequences there too.
class TerminalRows {
public:
    explicit TerminalRows(std::FILE* stream) : stream_(stream) {}

    // To the start of the row `above` rows up from the cursor's (0: the
    // start of the cursor's own row).
    void startOfRow(std::size_t above);
    // `text` (no line end in it) from the cursor on.
    void put(std::string_view text);
    // Blanks from the cursor to the end of its row, so that a shorter text
    // leaves nothing of a longer one drawn before.
    void clearRest();
    // Ends the row: the cursor goes to the start of the next.
    void endRow();
    void flush();

private:
    std::FILE* stream_;
};

}  // namespace cv1::platform
