#pragma once

// Conversions between the program's UTF-8 text and the UTF-16 that the Windows
// "W" functions take. Windows only; the rest of the program never sees wchar_t.

#include <string>
#include <string_view>

namespace cv1::platform {

// Throws std::invalid_argument when `text` is not valid UTF-8: a name that does
// not convert must not silently turn into a different file name.
std::wstring wideFromUtf8(std::string_view text);

std::string utf8FromWide(std::wstring_view text);

// The system's message for a Win32 error code, as one line of UTF-8 ending in
// the code itself, e.g. "The specified module could not be found. (error 126)".
std::string systemErrorText(unsigned long errorCode);

}  // namespace cv1::platform
