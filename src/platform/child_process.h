#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cv1::platform {

// How a child program's run ended.
struct ChildRun {
    // Empty when the program started; otherwise why it could not be started.
    std::string startProblem;
    // The program's exit code; on POSIX a program ended by a signal gives
    // 128 plus the signal's number, as shells report it.
    int exitCode = 0;
};

// Runs `program` with `arguments`, never through a shell, in this process's
// environment and current folder. Its standard output and standard error go
// into one pipe, which is read in pieces of at most `largestPiece` bytes; each
// piece goes to `onPiece` as it arrives. The child's input is empty: a read
// gives end-of-file at once. Returns when the program has ended, however long
// that takes: a program that flashes firmware must not be cut off halfway.
ChildRun runChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::size_t largestPiece, const std::function<void(std::string_view piece)>& onPiece);

}  // namespace cv1::platform
