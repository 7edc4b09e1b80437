#pragma once

// Writing UTF-8 text to a Windows console as its own wide characters.
// Windows only.

#include <cstddef>
#include <string_view>

namespace cv1::platform {

// How much of `text` ends in whole UTF-8 characters: a character whose last
// bytes are still to come is held back, since its bytes written apart would
// come out as two wrong characters.
std::size_t wholeCharacters(std::string_view text);

// Writes `text` to the console `console` (a HANDLE) with WriteConsoleW;
// bytes that are not UTF-8 show as U+FFFD.
void writeToConsole(void* console, std::string_view text);

}  // namespace cv1::platform
