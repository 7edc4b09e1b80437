#include "platform/station_identity.h"

#include <windows.h>

#include <array>
#include <cstdlib>

#include "platform/wide_text_windows.h"

namespace cv1::platform {

std::string hostName() {
    std::array<wchar_t, MAX_COMPUTERNAME_LENGTH + 1> name{};
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetComputerNameW(name.data(), &size) || size == 0) return "unknown";
    return utf8FromWide(std::wstring_view(name.data(), size));
}

std::filesystem::path userDataFolder() {
    if (const wchar_t* data = _wgetenv(L"LOCALAPPDATA"); data && *data) return data;
    return {};
}

}  // namespace cv1::platform
