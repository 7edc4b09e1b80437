#include "platform/program_search.h"

#include <windows.h>

#include <system_error>

#include "platform/wide_text_windows.h"

namespace cv1::platform {

std::filesystem::path applicationFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return std::filesystem::path(name).parent_path();
}

std::string searchPathVariable() {
    const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (length == 0) return {};
    std::wstring value(length, L'\0');
    const DWORD written = GetEnvironmentVariableW(L"PATH", value.data(), length);
    value.resize(written < length ? written : 0);
    return utf8FromWide(value);
}

bool isRunnableFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

}  // namespace cv1::platform
