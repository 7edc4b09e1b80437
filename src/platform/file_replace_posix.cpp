#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cv1::platform {

std::optional<ReplaceFailure> replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    if (std::rename(replacement.c_str(), target.c_str()) == 0) return std::nullopt;
    const int cause = errno;
    return ReplaceFailure{cause, std::strerror(cause)};
}

}  // namespace cv1::platform
