#include "platform/command_line.h"

namespace cv1::platform {

// The arguments already are the bytes the file system uses.
std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace cv1::platform
