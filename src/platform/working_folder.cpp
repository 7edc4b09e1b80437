#include "platform/working_folder.h"

#include <random>
#include <system_error>

#include "platform/utf8_path.h"

namespace cv1::platform {

namespace fs = std::filesystem;

bool IsWritableFolder(const fs::path& folder) {
    // Permission bits do not tell: Windows decides by access lists, and a
    // read-only medium or a full quota says no only when asked.
    std::random_device random;
    const fs::path probe = folder / (".cv1-write-probe-" + std::to_string(random()));
    std::error_code error;
    if (!fs::create_directory(probe, error)) return false;
    fs::remove(probe, error);
    return true;
}

WorkingFolder ChooseWorkingFolder(const fs::path& current, const fs::path& programFolder, const fs::path& own) {
    std::error_code error;
    const bool programs = !programFolder.empty() && fs::equivalent(current, programFolder, error);
    if (!programs && IsWritableFolder(current)) return {current, {}};
    fs::create_directories(own, error);
    if (error || !IsWritableFolder(own))
        return {current, "cannot make or write in " + utf8FromPath(own) + (error ? ": " + error.message() : "") +
                             "; files are kept in " + utf8FromPath(current) + " instead"};
    return {own, {}};
}

}  // namespace cv1::platform
