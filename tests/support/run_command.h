#pragma once

#include <string>

namespace cv1::test {

struct CommandResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs a shell command line, capturing its standard output and error.
CommandResult runCommand(const std::string& commandLine);

// True for a text of exactly one line, ended by a line break.
bool isOneLine(const std::string& text);

// Quotes one argument for the shell that runCommand uses.
std::string quoted(const std::string& argument);

}  // namespace cv1::test
