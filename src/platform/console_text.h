#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cv1::platform {

// Text a console program printed, as UTF-8. Windows console programs print
// in the system's ANSI code page; elsewhere they print UTF-8, and bytes that
// are not UTF-8 become U+FFFD, so that garbage never reaches a window as
// text it cannot show.
std::string utf8FromConsoleOutput(std::string_view bytes);

// UTF-8 text as a console program reads it from a settings file: the ANSI
// code page on Windows, UTF-8 elsewhere. Throws std::invalid_argument when
// the text has characters the code page cannot hold, since such a name would
// reach the program as a different file.
std::string consoleTextFromUtf8(std::string_view text);

// 0 when `file` can be opened for reading; otherwise the C library's number
// for the cause (an errno value).
int openForReadingCause(const std::filesystem::path& file);

}  // namespace cv1::platform
