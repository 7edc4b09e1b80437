#include "platform/console_text.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "platform/wide_text_windows.h"

namespace cv1::platform {

std::string utf8FromConsoleOutput(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return utf8FromWide(wide);
}

std::string consoleTextFromUtf8(std::string_view text) {
    const std::wstring wide = wideFromUtf8(text);
    if (wide.empty()) return {};
    BOOL lossy = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy)
        throw std::invalid_argument("\"" + std::string(text) +
                                    "\" has characters that this computer's code page cannot hold");
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

int openForReadingCause(const std::filesystem::path& file) {
    std::FILE* stream = _wfopen(file.c_str(), L"rb");
    if (stream == nullptr) return errno;
    std::fclose(stream);
    std::error_code error;
    return std::filesystem::is_directory(file, error) ? EISDIR : 0;
}

}  // namespace cv1::platform
