#pragma once

#include <filesystem>
#include <memory>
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

// While it lives, what the program writes to std::cout and std::cerr
// reaches a Windows console as the console's own characters, whatever its
// code page: "Prüfung 固件" and "？" as they are, where the console would
// otherwise show the UTF-8 bytes as characters of its code page. Redirected
// output stays UTF-8 bytes, and elsewhere it changes nothing. At its end it
// hands the streams back as they were.
class ConsoleTextOutput {
public:
    ConsoleTextOutput();
    ~ConsoleTextOutput();
    ConsoleTextOutput(const ConsoleTextOutput&) = delete;
    ConsoleTextOutput& operator=(const ConsoleTextOutput&) = delete;

    struct Streams;

private:
    std::unique_ptr<Streams> streams_;
};

// 0 when `file` can be opened for reading; otherwise the C library's number
// for the cause (an errno value).
int openForReadingCause(const std::filesystem::path& file);

}  // namespace cv1::platform
