#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_contents.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using cv1::platform::replaceFile;

namespace {

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The operator sees the failure as "File could not be opend N": N must be
// the errno number a failed open would show, on either system.
TEST(ReplaceFile, TakesTheTargetsPlaceOrFailsWithAnErrnoCause) {
    const cv1::test::ScratchFolder folder;
    writeText(folder / "target.txt", "old");
    writeText(folder / "new.part", "new");
    EXPECT_FALSE(replaceFile(folder / "new.part", folder / "target.txt"));
    EXPECT_EQ(cv1::test::readFile(folder / "target.txt"), "new");
    EXPECT_FALSE(fs::exists(folder / "new.part"));

    const auto missing = replaceFile(folder / "gone.part", folder / "target.txt");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->cause, ENOENT);
    EXPECT_FALSE(missing->text.empty());
    EXPECT_EQ(cv1::test::readFile(folder / "target.txt"), "new");

    fs::create_directory(folder / "folder.txt");
    writeText(folder / "other.part", "other");
    const auto overFolder = replaceFile(folder / "other.part", folder / "folder.txt");
    ASSERT_TRUE(overFolder);
#ifdef _WIN32
    EXPECT_EQ(overFolder->cause, EACCES);
#else
    EXPECT_EQ(overFolder->cause, EISDIR);
#endif
    EXPECT_TRUE(fs::is_directory(folder / "folder.txt"));
    EXPECT_EQ(cv1::test::readFile(folder / "other.part"), "other");
}

}  // namespace
