// The flash controller's steps where the traces of the operations do not
// reach: addresses beyond the flashes the models have, and the chunks and
// progress of block reads of every length.

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <functional>
#include <numeric>

#include "bus_fixture.h"
#include "converter/flash_controller.h"
#include "flash_sequences.h"

namespace cv1::test {
namespace {

class FlashControllerTest : public BusFixture {};

// Every step that takes an address puts it into 0x5B..0x5D, most significant
// byte first, whatever its bytes are.
TEST_F(FlashControllerTest, EveryAddressStepSendsAllThreeBytesInOrder) {
    FlashController flash(bus);
    const std::vector<std::pair<const char*, std::function<void(std::uint32_t)>>> steps = {
        {"erase", [&](std::uint32_t a) { flash.eraseBlockAt(a); }},
        {"commit", [&](std::uint32_t a) { flash.commitChunkAt(a); }},
        {"read byte", [&](std::uint32_t a) { flash.readByteAt(a); }},
        {"read block", [&](std::uint32_t a) {
             Bytes one(1);
             NoProgress none;
             flash.readBlock(a, one, none);
         }},
    };
    for (const auto& [name, step] : steps) {
        for (const std::uint32_t address : {0x000000u, 0x0000FFu, 0x00FF00u, 0x00FFFFu, 0x010000u, 0xFF0000u, 0xFFFFFFu}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(address));
            bridge.clearTrace();
            step(address);
            std::vector<Bytes> addressWrites;
            for (const Bytes& w : i2cWrites())
                if (w.size() == 3 && w[1] >= 0x5B && w[1] <= 0x5D) addressWrites.push_back(w);
            EXPECT_EQ(addressWrites, registerWrites({{0x5B, static_cast<std::uint8_t>(address >> 16)},
                                                     {0x5C, static_cast<std::uint8_t>(address >> 8)},
                                                     {0x5D, static_cast<std::uint8_t>(address)}}));
        }
    }
}

// The traffic a block read must produce: the opening and the host mode once,
// then per chunk the read address and one read of up to 32 bytes.
std::vector<Bytes> expectedFlashRead(std::uint32_t address, std::size_t count) {
    std::vector<Bytes> frames = tableWrites(FlashOpenTable);
    append(frames, tableWrites(FlashModeTable));
    for (std::size_t offset = 0; offset < count; offset += 32, address += 32) {
        append(frames, registerWrites({{0x5E, 0x5F}, {0x5A, 0x20}, {0x5A, 0x00},
                                       {0x5B, static_cast<std::uint8_t>(address >> 16)},
                                       {0x5C, static_cast<std::uint8_t>(address >> 8)},
                                       {0x5D, static_cast<std::uint8_t>(address)},
                                       {0x5A, 0x10}, {0x5A, 0x00}, {0x58, 0x21}}));
        frames.push_back({0x9E, 0x5F, static_cast<std::uint8_t>(std::min<std::size_t>(32, count - offset))});
    }
    return frames;
}

struct FlashReadCase {
    const char* name;
    std::uint32_t address;
    std::size_t count;
    std::vector<std::int32_t> firstProgress;
    std::size_t chunks;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FlashReadCase& c, std::ostream* os) { *os << c.name; }

class FlashReadTest : public BusFixture, public ::testing::WithParamInterface<FlashReadCase> {};

TEST_P(FlashReadTest, ChunksTrafficProgressAndData) {
    const FlashReadCase& c = GetParam();
    Bytes content(c.count);
    std::iota(content.begin(), content.end(), std::uint8_t{3});
    bridge.converter().flash().program(c.address, content);

    RecordingProgress progress;
    Bytes destination(c.count, 0);
    FlashController(bus).readBlock(c.address, destination, progress);

    EXPECT_EQ(destination, content);
    EXPECT_EQ(i2cWrites(), expectedFlashRead(c.address, c.count));
    const auto reads = bridge.i2cTrace();
    EXPECT_EQ(reads.back().read.size(), c.count % 32 == 0 ? 32u : c.count % 32);

    ASSERT_EQ(progress.values.size(), c.chunks);
    EXPECT_TRUE(std::equal(c.firstProgress.begin(), c.firstProgress.end(), progress.values.begin()));
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_LE(progress.values.back(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, FlashReadTest,
    ::testing::Values(FlashReadCase{"Bytes100", 0x3FC00, 100, {0, 32, 64, 96}, 4},
                      FlashReadCase{"Bytes512", 0x000000, 512,
                                    {0, 7, 13, 19, 25, 32, 38, 44, 50, 57, 63, 69, 75, 82, 88, 94}, 16},
                      FlashReadCase{"Bytes65536", 0x010000, 65536, {0, 1, 1, 1}, 2048}),
    [](const ::testing::TestParamInfo<FlashReadCase>& info) { return std::string(info.param.name); });

TEST_F(FlashControllerTest, LargeReadEndsAtOneHundredPercent) {
    RecordingProgress progress;
    Bytes destination(65536);
    FlashController(bus).readBlock(0, destination, progress);
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_EQ(*std::max_element(progress.values.begin(), progress.values.end()), 100);
}

}  // namespace
}  // namespace cv1::test
