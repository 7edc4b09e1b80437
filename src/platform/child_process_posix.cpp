#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

extern char** environ;

namespace cv1::platform {
namespace {

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

void closeQuietly(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

ChildRun runChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         std::size_t largestPiece, const std::function<void(std::string_view)>& onPiece) {
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {std::string("cannot create a pipe: ") + std::strerror(errno), 0};
    int readEnd = pipeEnds[0];
    int writeEnd = pipeEnds[1];

    FileActions actions;
    // Reading gives end-of-file at once: the program has nobody to ask. An
    // open descriptor, rather than none, keeps its first file from becoming
    // its standard input.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), writeEnd, STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Only the three standard descriptors reach the program, whatever the
    // libraries of this process left open without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
#endif

    const std::string programPath = program.string();
    std::vector<std::string> argumentTexts;
    argumentTexts.reserve(arguments.size() + 1);
    argumentTexts.push_back(programPath);
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    const int spawnError = posix_spawn(&child, programPath.c_str(), actions.get(), nullptr, argv.data(), environ);
    // Only the child may hold the write end, or the end of the program
    // would never show as end-of-file here.
    closeQuietly(writeEnd);
    if (spawnError != 0) {
        closeQuietly(readEnd);
        return {"cannot start " + programPath + ": " + std::strerror(spawnError), 0};
    }

    // A reader that fails stops being fed, but the pipe is still drained:
    // a program that can no longer write might stop halfway through a flash.
    std::exception_ptr readerFailure;
    std::vector<char> buffer(largestPiece);
    for (;;) {
        const ssize_t count = read(readEnd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        if (readerFailure) continue;
        try {
            onPiece(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
        } catch (...) {
            readerFailure = std::current_exception();
        }
    }
    closeQuietly(readEnd);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (readerFailure) std::rethrow_exception(readerFailure);
    ChildRun run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.exitCode = 128 + WTERMSIG(status);
    return run;
}

}  // namespace cv1::platform
