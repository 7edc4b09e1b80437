#include <unistd.h>

#include "platform/terminal.h"

namespace cv1::platform {

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace cv1::platform
