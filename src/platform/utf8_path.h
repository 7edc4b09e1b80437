#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cv1::platform {

// File names travel through the program as UTF-8 text. Building a
// std::filesystem::path from a plain std::string reads it in the Windows ANSI
// code page, which turns any non-ASCII name into a different file; these two
// convert explicitly, on every system the same way.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace cv1::platform
