#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "ch341_chip_model.h"
#include "virtual_clock.h"
#include "usb/ch341_command_stream.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Single transactions against the chip's documented command bytes.
struct EncodingCase {
    const char* name;
    Bytes write;
    std::size_t readLength;
    Bytes encoded;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class Ch341EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Ch341EncodingTest, OneTransactionIsOnePacket) {
    usb::Ch341CommandStream stream;
    stream.transaction(GetParam().write, GetParam().readLength);
    EXPECT_EQ(stream.answerLength(), GetParam().readLength);
    EXPECT_EQ(stream.take(), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Ch341EncodingTest,
    ::testing::Values(
        // start, out 3, stop, end
        EncodingCase{"RegisterWrite", {0x9E, 0x5A, 0x10}, 0, {0xAA, 0x74, 0x83, 0x9E, 0x5A, 0x10, 0x75, 0x00}},
        // start, out 2, repeated start, read address, one byte not acknowledged, stop
        EncodingCase{"OneByteRead", {0x9E, 0x89}, 1, {0xAA, 0x74, 0x82, 0x9E, 0x89, 0x74, 0x81, 0x9F, 0xC0, 0x75, 0x00}},
        // 31 acknowledged bytes, then the last one
        EncodingCase{"FlashChunkRead",
                     {0x9E, 0x5F, 0x20},
                     32,
                     {0xAA, 0x74, 0x83, 0x9E, 0x5F, 0x20, 0x74, 0x81, 0x9F, 0xDF, 0xC0, 0x75, 0x00}}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// What the encoder builds, the chip model decodes back into the same bus
// transactions, whatever the packet boundaries cut through.
TEST(Ch341CommandStream, LongAndManyTransactionsSurviveThePacketBoundaries) {
    sim::SimOptions options;
    VirtualClock clock;
    sim::Ch341ChipModel chip(options, clock);
    usb::Ch341CommandStream stream;

    std::vector<Bytes> writes;
    Bytes page{0x9E, 0x59};
    for (int i = 0; i < 256; ++i) page.push_back(static_cast<std::uint8_t>(i));
    writes.push_back(page);
    for (std::uint8_t reg = 0x10; reg < 0x30; ++reg) writes.push_back({0x9E, reg, static_cast<std::uint8_t>(reg ^ 0x5A)});
    for (const Bytes& write : writes) stream.transaction(write, 0);
    stream.pause(2450);
    stream.transaction(Bytes{0x9E, 0x10}, 40);  // a read longer than one packet's answer

    const std::size_t answerLength = stream.answerLength();
    const Bytes transfer = stream.take();
    for (std::size_t at = 0; at + 32 < transfer.size(); at += 32) EXPECT_EQ(transfer[at], 0xAA) << at;

    Bytes answer(answerLength);
    ASSERT_EQ(chip.exchange(transfer, answer), usb::UsbResult::Ok);
    EXPECT_TRUE(chip.faults().empty()) << chip.faults().front();
    const auto& trace = chip.i2cTrace();
    ASSERT_EQ(trace.size(), writes.size() + 1);
    for (std::size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(trace[i].write, writes[i]) << i;
    // Registers 0x10..0x2F read back what was written, 0x30.. are still 0.
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(answer[i], i < 32 ? ((0x10 + i) ^ 0x5A) : 0) << i;
    EXPECT_GE(chip.traffic().pauseUs, 2450u);
    EXPECT_LT(chip.traffic().pauseUs, 2450u + 15);
}

TEST(Ch341ChipModel, RefusesAStreamItCannotFollow) {
    const std::vector<std::pair<const char*, Bytes>> broken = {
        {"data outside a transaction", {0xAA, 0x83, 0x9E, 0x5A, 0x10, 0x00}},
        {"read address that does not match", {0xAA, 0x74, 0x82, 0x9E, 0x89, 0x74, 0x81, 0xA1, 0xC0, 0x75, 0x00}},
        {"read without its last byte", {0xAA, 0x74, 0x82, 0x9E, 0x89, 0x74, 0x81, 0x9F, 0xC1, 0x75, 0x00}},
        {"left open", {0xAA, 0x74, 0x83, 0x9E, 0x5A, 0x10, 0x00}},
        {"unknown command", {0xA7, 0x00}},
    };
    for (const auto& [what, transfer] : broken) {
        VirtualClock clock;
        sim::Ch341ChipModel chip(sim::SimOptions{}, clock);
        Bytes answer(1);
        chip.exchange(transfer, answer);
        EXPECT_FALSE(chip.faults().empty()) << what;
        EXPECT_TRUE(chip.i2cTrace().empty()) << what;
        EXPECT_EQ(chip.converter().registerValue(0xE0, 0x5A), 0) << what;
    }
}

}  // namespace
}  // namespace cv1::test
