#include "platform/program_search.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace cv1::platform {

std::filesystem::path applicationFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return executable.parent_path();
}

std::string searchPathVariable() {
    const char* value = std::getenv("PATH");
    return value != nullptr ? value : "";
}

bool isRunnableFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

}  // namespace cv1::platform
