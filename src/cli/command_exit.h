#pragma once

// How a cv1 command ends when it does not succeed: each kind of end has its
// exit code, so that a script can tell them apart.

#include <exception>
#include <stdexcept>

namespace cv1::cli {

inline constexpr int ExitDeviceProblem = 1;  // no bridge answers, or the device work failed
inline constexpr int ExitUsage = 2;          // wrong arguments or input
inline constexpr int ExitDeclined = 3;       // the operator said no to the command's question

// A command that has said all it had to say and ends with an exit status of
// its own (cv1 edid info: 1 when the EDID has failures).
class CommandExit : public std::exception {
public:
    explicit CommandExit(int code) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "command exit"; }

private:
    int code_;
};

// Device work that did not end as asked; cv1 leaves with ExitDeviceProblem and its text.
class DeviceWorkFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operator answered the command's question with no: nothing went wrong,
// and nothing was done. cv1 leaves with ExitDeclined and its text.
class OperatorDeclined : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cv1::cli
