#include <unistd.h>

#include "platform/terminal.h"

namespace cv1::platform {

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

bool acceptsCursorMoves(std::FILE* stream) { return isTerminal(stream); }

}  // namespace cv1::platform
