#include <io.h>

#include "platform/terminal.h"

namespace cv1::platform {

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace cv1::platform
