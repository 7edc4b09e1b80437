#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "file_contents.h"
#include "flash_memory.h"
#include "scratch_folder.h"

namespace cv1::sim {
namespace {

namespace fs = std::filesystem;

class FlashFileTest : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    std::string path = (folder / "flash.bin").string();
};

TEST(FlashMemory, ProgrammingOnlyClearsBitsAndEraseRestoresTheBlock) {
    FlashMemory flash;
    EXPECT_EQ(flash.read(0x12345), 0xFF);
    flash.program(0x8000, {0xF0});
    flash.program(0x8000, {0x3C});
    EXPECT_EQ(flash.read(0x8000), 0x30);
    flash.program(0x7FFF, {0x00});
    flash.eraseBlock(0x8123);
    EXPECT_EQ(flash.read(0x8000), 0xFF);
    EXPECT_EQ(flash.read(0x7FFF), 0x00) << "the erase reached into the block below";
}

TEST_F(FlashFileTest, MissingFileIsCreatedErasedAndKeepsWhatWasWritten) {
    {
        FlashMemory flash(path);
        flash.program(0x3FC00, {0x00, 0xFF, 0x12});
        flash.program(0x7FFFF, {0xAB, 0xCD});  // wraps to address 0
    }
    const auto bytes = test::readFileBytes(path);
    ASSERT_EQ(bytes.size(), FlashMemory::Size);
    EXPECT_EQ(bytes[0x1000], 0xFF);

    FlashMemory again(path);
    EXPECT_EQ(again.read(0x3FC00), 0x00);
    EXPECT_EQ(again.read(0x3FC02), 0x12);
    EXPECT_EQ(again.read(0x7FFFF), 0xAB);
    EXPECT_EQ(again.read(0), 0xCD);
    again.eraseBlock(0x38000);
    EXPECT_EQ(FlashMemory(path).read(0x3FC00), 0xFF);
}

TEST_F(FlashFileTest, WronglySizedFileIsRefusedAndLeftAlone) {
    {
        std::ofstream out(path, std::ios::binary);
        out << "not a flash image";
    }
    EXPECT_THROW(FlashMemory{path}, std::runtime_error);
    EXPECT_EQ(test::readFile(path), "not a flash image");
}

TEST_F(FlashFileTest, FileInAMissingFolderIsRefused) {
    EXPECT_THROW(FlashMemory{(folder / "no" / "flash.bin").string()}, std::runtime_error);
}

}  // namespace
}  // namespace cv1::sim
