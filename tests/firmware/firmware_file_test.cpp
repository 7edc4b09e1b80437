// Loading a firmware file: its bytes, size and date, and the refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "firmware/firmware_file.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

using namespace cv1::firmware;

class FirmwareFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    ScratchFolder folder;
};

TEST_F(FirmwareFileTest, ReadsTheBytesAsStoredWithSizeAndDate) {
    const std::string bytes = std::string(":00000001FF\r\n\0\xFF", 15);
    const FirmwareFile file = ReadFirmwareFile(write("fw.hex", bytes));
    EXPECT_EQ(file.text, bytes);
    EXPECT_EQ(file.size, 15u);
    EXPECT_TRUE(std::regex_match(file.dateText, std::regex(R"(Date: \d{4}/\d\d/\d\d-\d\d:\d\d:\d\d)"))) << file.dateText;

    EXPECT_EQ(ReadFirmwareFile(write("empty.hex", "")).size, 0u);
}

TEST_F(FirmwareFileTest, OpenFailuresCarryTheirCause) {
    struct Case {
        const char* name;
        std::string path;
        FileErrorCause cause;
        const char* text;
    };
    const Case cases[] = {
        {"missing", (folder / "none.hex").string(), FileErrorCause::FileNotFound, "File could not be opend 2\r\n"},
        {"folder", folder.path().string(), FileErrorCause::AccessDenied, "File could not be opend 5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadFirmwareFile(c.path);
            ADD_FAILURE() << "opened";
        } catch (const FileOpenError& error) {
            EXPECT_EQ(error.cause(), c.cause);
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

TEST_F(FirmwareFileTest, ALargerFileThanAnyFirmwareIsRefused) {
    EXPECT_EQ(ReadFirmwareFile(write("max.hex", std::string(1'024'000, ':'))).size, 1'024'000u);
    EXPECT_THROW(ReadFirmwareFile(write("big.hex", std::string(1'024'001, ':'))), FileTooLargeError);
}

}  // namespace
}  // namespace cv1::test
