#pragma once

#include <string>

#include "run_command.h"

namespace cv1::test {

// Runs the cv1 under test, CV1_EXECUTABLE (which the test program's target
// defines), with `arguments` and the file `inputPath` as its standard input.
inline CommandResult cv1(const std::string& arguments, const std::string& inputPath = {}) {
    return runCommand(quoted(CV1_EXECUTABLE) + " " + arguments, inputPath);
}

}  // namespace cv1::test
