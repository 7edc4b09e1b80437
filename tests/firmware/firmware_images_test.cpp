// Both image forms: placed by address for "DP Split", packed in file order
// with the trailer and CRC-8 for "DP Emulator".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "firmware/crc8.h"
#include "firmware/firmware_images.h"
#include "hex_writer.h"

namespace cv1::test {
namespace {

using namespace cv1::firmware;
using Bytes = std::vector<std::uint8_t>;

TEST(Crc8, CheckValues) {
    const std::string nine = "123456789";
    const std::string abc = "abc";
    EXPECT_EQ(Crc8({reinterpret_cast<const std::uint8_t*>(nine.data()), nine.size()}), 0xA2);
    EXPECT_EQ(Crc8({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}), 0xA9);
    EXPECT_EQ(Crc8({}), 0x00);
}

TEST(SplitImage, PlacesRecordsByAddressInAnyOrderAndEndsAtTheHighestEnd) {
    const Bytes low = patternBytes(0x30, 1);
    const Bytes high = patternBytes(0x20, 2);
    HexWriter hex("\n");
    hex.linear(0x0001).data(0x2000, high);   // 0x12000..0x1201F, written first
    hex.linear(0x0000).data(0x0100, low);    // 0x00100..0x0012F, last in the file
    hex.record(0x02, 0, {0x00, 0x00});       // a zero segment changes nothing
    hex.record(0x05, 0, {0, 0, 0, 0});       // start address: nothing to place
    hex.end();

    const FirmwareImage image = BuildSplitImage(hex.text());
    ASSERT_EQ(image.size(), 0x12020u);
    EXPECT_TRUE(std::equal(low.begin(), low.end(), image.begin() + 0x100));
    EXPECT_TRUE(std::equal(high.begin(), high.end(), image.begin() + 0x12000));
    EXPECT_EQ(image[0xFF], 0xFF);
    EXPECT_EQ(image[0x130], 0xFF);
    EXPECT_TRUE(std::all_of(image.begin() + 0x130, image.begin() + 0x12000, [](auto b) { return b == 0xFF; }));
}

TEST(SplitImage, RefusesWhatWouldLandOutsideTheErasedArea) {
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"beyond 0x40000", HexWriter().linear(0x0003).data(0xFFF0, Bytes(0x11, 0)).end().text(),
         "line 2: the data ends at 0x40001, beyond the 0x40000 bytes the image may hold"},
        {"segment", HexWriter().record(0x02, 0, {0x10, 0x00}).data(0, {1}).end().text(),
         "line 1: extended segment addresses (type 0x02) other than 0 are not supported"},
        {"no data", HexWriter().linear(0).end().text(), "the file holds no data records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            BuildSplitImage(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const HexFileError& error) {
            EXPECT_STREQ(error.what(), c.fault);
        }
    }
    EXPECT_EQ(BuildSplitImage(HexWriter().linear(0x0003).data(0xFFF0, Bytes(0x10, 0)).end().text()).size(), 0x40000u);
}

TEST(EmulatorImage, PacksInFileOrderWithTrailerAndCrc) {
    const Bytes data = patternBytes(0x8000, 3);
    HexWriter hex("\n");  // addresses do not matter: the second half comes first
    hex.block(0x4000, {data.begin() + 0x4000, data.end()}, 32);
    hex.block(0x0000, {data.begin(), data.begin() + 0x4000}, 32);
    const FirmwareImage image = BuildEmulatorImage(hex.end().text());

    ASSERT_EQ(image.size(), 0x10000u);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x4000, data.begin() + 0x4000));
    EXPECT_TRUE(std::equal(image.begin() + 0x4000, image.begin() + 0x7FFF, data.begin()));
    const std::uint8_t lastByte = data[0x3FFF];
    EXPECT_TRUE(std::all_of(image.begin() + 0x7FFF, image.begin() + 0xFFE0, [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(image[0xFFE0], lastByte);
    EXPECT_TRUE(std::all_of(image.begin() + 0xFFE1, image.begin() + 0xFFE9, [](auto b) { return b == 0x00; }));
    EXPECT_TRUE(std::all_of(image.begin() + 0xFFE9, image.begin() + 0xFFFF, [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(image[0xFFFF], Crc8(std::span(image).first(0xFFFF)));
}

TEST(EmulatorImage, SizesAtTheLimits) {
    const FirmwareImage one = BuildEmulatorImage(HexWriter().data(0x1234, {0x5A}).end().text());
    EXPECT_EQ(one[0xFFE0], 0x5A);
    EXPECT_EQ(one[0], 0xFF);

    // The most data that survives: everything before the trailer, whose
    // first byte is the last data byte.
    const Bytes full = patternBytes(0xFFE1, 4);
    const FirmwareImage image = BuildEmulatorImage(HexWriter().block(0, full, 64).end().text());
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0xFFE0, full.begin()));
    EXPECT_EQ(image[0xFFE0], full[0xFFE0]);
    EXPECT_EQ(image[0xFFE1], 0x00);

    // One byte more would be overwritten by the trailer; a full 64 KiB by the
    // trailer and the CRC-8.
    for (std::size_t size : {0xFFE2u, 0x10000u, 0x10001u}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(BuildEmulatorImage(HexWriter().block(0, Bytes(size, 0), 64).end().text()), HexFileError);
    }
    EXPECT_THROW(BuildEmulatorImage(HexWriter().linear(0).end().text()), HexFileError);
}

}  // namespace
}  // namespace cv1::test
