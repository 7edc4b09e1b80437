#pragma once

#include <cstdio>

namespace cv1::platform {

// Whether `stream` is a terminal a person is looking at (not a pipe or file).
bool isTerminal(std::FILE* stream);

// Whether `stream` is a terminal that takes the escape sequences moving the
// cursor up and clearing a line (turning them on where a console has them
// off by default).
bool acceptsCursorMoves(std::FILE* stream);

}  // namespace cv1::platform
