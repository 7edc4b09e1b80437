#pragma once

// A command that has said all it had to say and ends with an exit status of
// its own (cv1 edid info: 1 when the EDID has failures).

#include <exception>

namespace cv1::cli {

class CommandExit : public std::exception {
public:
    explicit CommandExit(int code) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "command exit"; }

private:
    int code_;
};

}  // namespace cv1::cli
