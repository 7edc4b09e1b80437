#include "platform/output_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cv1::platform {

namespace {

std::FILE* openFile(const std::filesystem::path& path, bool append) {
#if defined(_WIN32)
    return _wfopen(path.c_str(), append ? L"ab" : L"wb");
#else
    return std::fopen(path.c_str(), append ? "ab" : "wb");
#endif
}

// Whether the file takes a write at all: a write of nothing changes no file,
// but a device that takes nothing (Linux's /dev/full) refuses even that.
int emptyWriteCause(std::FILE* file) {
#if defined(_WIN32)
    return _write(_fileno(file), "", 0) < 0 ? errno : 0;
#else
    return ::write(fileno(file), "", 0) < 0 ? errno : 0;
#endif
}

// The reason for errno as the system words it; unlike strerror, safe on the
// threads of a line.
std::string systemReason(int cause) {
    return cause != 0 ? std::generic_category().message(cause) : std::string("the system gave no reason");
}

}  // namespace

std::optional<std::string> outputFileProblem(const std::filesystem::path& path) {
    std::error_code ignored;
    // A link that points nowhere is there all the same and stays.
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    errno = 0;
    std::FILE* file = openFile(path, true);
    if (file == nullptr) return systemReason(errno);
    const int refused = emptyWriteCause(file);
    std::fclose(file);
    if (!existed) std::filesystem::remove(path, ignored);
    if (refused != 0) return systemReason(refused);
    return std::nullopt;
}

std::optional<std::string> writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    errno = 0;
    std::FILE* file = openFile(path, false);
    if (file == nullptr) return systemReason(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeCause = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return systemReason(writeCause);
    if (!closed) return systemReason(errno);
    return std::nullopt;
}

}  // namespace cv1::platform
