#pragma once

#include <string>
#include <vector>

namespace cv1::platform {

// The program's arguments as UTF-8, argument 0 first. On Windows `argv` comes
// in the ANSI code page, which cannot hold every file name, so the arguments
// are taken from the wide command line instead.
std::vector<std::string> utf8Arguments(int argc, char** argv);

}  // namespace cv1::platform
