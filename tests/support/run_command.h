#pragma once

#include <string>

namespace cv1::test {

struct CommandResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs a command line (a program and its arguments, each quoted as `quoted`
// does) with the file `inputPath` as its standard input (an empty one without
// it), capturing its standard output and error. On Windows the program is
// started directly; elsewhere through the shell.
CommandResult runCommand(const std::string& commandLine, const std::string& inputPath = {});

// True for a text of exactly one line, ended by a line break.
bool isOneLine(const std::string& text);

// Quotes one argument for runCommand.
std::string quoted(const std::string& argument);

}  // namespace cv1::test
