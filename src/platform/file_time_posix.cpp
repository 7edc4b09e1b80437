#include <sys/stat.h>

#include "platform/file_time.h"

namespace cv1::platform {

std::optional<std::tm> lastWriteLocalTime(const std::filesystem::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return std::nullopt;
    std::tm local{};
    if (localtime_r(&status.st_mtime, &local) == nullptr) return std::nullopt;
    return local;
}

}  // namespace cv1::platform
