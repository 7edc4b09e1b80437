#pragma once

#include <stdexcept>

namespace cv1 {

// Operator input that cannot be used (a file, a choice, a typed value, a
// file the program keeps its settings in); the message says what to change.
// Only input is refused by throwing: device work reports how it ended in a
// DeviceResult. cv1 leaves with exit code 2 for it, and a line of converters
// counts the unit as refused.
class InputError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace cv1
