#pragma once

#include <cstdio>

namespace cv1::platform {

// Whether `stream` is a terminal a person is looking at (not a pipe or file).
bool isTerminal(std::FILE* stream);

}  // namespace cv1::platform
