#include "platform/file_replace.h"

#include <windows.h>

#include "platform/wide_text_windows.h"

namespace cv1::platform {

std::string replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    if (MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return systemErrorText(GetLastError());
}

}  // namespace cv1::platform
