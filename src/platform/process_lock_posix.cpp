#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process_lock.h"

namespace cv1::platform {

struct ProcessLock::Handle {
    int fd = -1;
};

namespace {

LockHolder readHolder(int fd) {
    char text[256] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    LockHolder holder;
    if (got <= 0) return holder;
    char* end = nullptr;
    holder.processId = std::strtoul(text, &end, 10);
    std::string program(end, static_cast<std::size_t>(text + got - end));
    while (!program.empty() && (program.front() == ' ')) program.erase(0, 1);
    while (!program.empty() && (program.back() == '\n' || program.back() == ' ')) program.pop_back();
    holder.program = program;
    return holder;
}

}  // namespace

ProcessLock::ProcessLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

ProcessLock::~ProcessLock() {
    if (handle_->fd >= 0) close(handle_->fd);
}

std::unique_ptr<ProcessLock> ProcessLock::take(const std::string& name, LockHolder& holder) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::temp_directory_path(error) / name;
    auto handle = std::make_unique<Handle>();
    if (error) return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
    bool writable = true;
    handle->fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Another user's lock file: it can still be locked, only not written.
    if (handle->fd < 0 && errno == EACCES) {
        writable = false;
        handle->fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (handle->fd < 0) return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
    if (flock(handle->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            holder = readHolder(handle->fd);
            return nullptr;
        }
        // A file system without locks: go on without one.
        close(handle->fd);
        handle->fd = -1;
        return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
    }
    if (writable) {
        const std::string text = std::to_string(currentProcessId()) + " " + currentProgramName() + "\n";
        if (ftruncate(handle->fd, 0) == 0) (void)!pwrite(handle->fd, text.data(), text.size(), 0);
    }
    return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
}

std::string currentProgramName() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("a program") : program.filename().string();
}

unsigned long currentProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace cv1::platform
