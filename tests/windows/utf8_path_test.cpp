// File names reach the program as UTF-8; on Windows the file on disk must get
// exactly those characters, not their reading in the ANSI code page.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/utf8_path.h"

namespace fs = std::filesystem;
using cv1::platform::pathFromUtf8;
using cv1::platform::utf8FromPath;

namespace {

TEST(Utf8Path, NonAsciiNameReachesTheDiskUnchanged) {
    const fs::path folder = fs::temp_directory_path() / ("cv1-utf8-path-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    // "EDID Müller 显示器.bin" written as UTF-8 bytes.
    const std::string utf8Name = "EDID M\xC3\xBCller \xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8.bin";
    const std::wstring wideName = L"EDID M\u00FCller \u663E\u793A\u5668.bin";

    const fs::path file = folder / pathFromUtf8(utf8Name);
    std::ofstream(file) << "x";

    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder / L"EDID*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName), wideName);
    EXPECT_EQ(utf8FromPath(file.filename()), utf8Name);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
