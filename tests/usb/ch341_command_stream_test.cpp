#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ch341_chip_model.h"
#include "virtual_clock.h"
#include "ch341/ch341_command_stream.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Single transactions against the chip's documented command bytes.
struct EncodingCase {
    const char* name;
    std::uint32_t speed;
    Bytes write;
    std::size_t readLength;
    Bytes encoded;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

Bytes flashChunkRead() {
    Bytes bytes{0xAA, 0x74, 0x80, 0x9E, 0x82, 0x5F, 0x20, 0x74, 0x81, 0x9F, 0xDF, 0x00};
    bytes.resize(32, 0x00);
    bytes.insert(bytes.end(), {0xAA, 0xC0, 0x75, 0x00});
    return bytes;
}

class Ch341EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Ch341EncodingTest, OneTransaction) {
    Ch341CommandStream stream;
    stream.setSpeed(GetParam().speed);
    stream.discard();
    EXPECT_EQ(stream.transaction(GetParam().write, GetParam().readLength), 0u);
    // The address's acknowledge status, then the bytes read.
    EXPECT_EQ(stream.answerLength(), 1 + GetParam().readLength);
    EXPECT_EQ(stream.take(), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Ch341EncodingTest,
    ::testing::Values(
        // start, address with its acknowledge, out 2, stop, end
        EncodingCase{"RegisterWrite", 1, {0x9E, 0x5A, 0x10}, 0, {0xAA, 0x74, 0x80, 0x9E, 0x82, 0x5A, 0x10, 0x75, 0x00}},
        // ..., repeated start, read address, one byte not acknowledged, stop
        EncodingCase{"OneByteRead",
                     3,
                     {0x9E, 0x89},
                     1,
                     {0xAA, 0x74, 0x80, 0x9E, 0x81, 0x89, 0x74, 0x81, 0x9F, 0xC0, 0x75, 0x00}},
        // The acknowledge status and 31 bytes fill one packet's answer; the
        // last byte is read in the next packet.
        EncodingCase{"FlashChunkRead", 2, {0x9E, 0x5F, 0x20}, 32, flashChunkRead()},
        // At 20 kHz two 10 us delays before each start.
        EncodingCase{"ReadAt20kHz",
                     0,
                     {0x9E, 0x89},
                     1,
                     {0xAA, 0x4A, 0x4A, 0x74, 0x80, 0x9E, 0x81, 0x89, 0x4A, 0x4A, 0x74, 0x81, 0x9F, 0xC0, 0x75, 0x00}}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// The commands that are not transactions, byte for byte.
TEST(Ch341CommandStream, PinsPausesAndStopAreEncodedAsTheChipTakesThem) {
    struct Case {
        const char* name;
        std::function<void(Ch341CommandStream&)> build;
        Bytes encoded;
    };
    const std::vector<Case> cases = {
        // The reset line low with the other pins as read at power-on: only
        // pins 15..8 are enabled, bit 4 of their data masked and of their
        // direction set.
        {"ResetLow",
         [](Ch341CommandStream& s) { s.setOutput(3, 0x400, 0x008000FF); },
         {0xA1, 0x6A, 0x03, 0x00, 0x14, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"ResetHigh",
         [](Ch341CommandStream& s) { s.setOutput(3, 0x400, 0x008014FF); },
         {0xA1, 0x6A, 0x03, 0x04, 0x14, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},
        // Pauses in whole milliseconds, rounded up, at most 15 a command.
        {"PauseUnderAMillisecond", [](Ch341CommandStream& s) { s.pause(628); }, {0xAA, 0x51, 0x00}},
        {"PauseOfTwentyMilliseconds", [](Ch341CommandStream& s) { s.pause(19'001); }, {0xAA, 0x5F, 0x55, 0x00}},
        {"NoPause", [](Ch341CommandStream& s) { s.pause(0); }, {}},
        {"StopAlone", [](Ch341CommandStream& s) { s.stopCondition(); }, {0xAA, 0x75, 0x00}},
    };
    for (const Case& c : cases) {
        Ch341CommandStream stream;
        c.build(stream);
        EXPECT_EQ(stream.take(), c.encoded) << c.name;
    }
}

// What the encoder builds, the chip model decodes back into the same bus
// transactions, whatever the packet boundaries cut through.
TEST(Ch341CommandStream, LongAndManyTransactionsSurviveThePacketBoundaries) {
    sim::SimOptions options;
    VirtualClock clock;
    sim::Ch341ChipModel chip(options, clock);
    Ch341CommandStream stream;

    std::vector<Bytes> writes;
    Bytes page{0x9E, 0x59};
    for (int i = 0; i < 256; ++i) page.push_back(static_cast<std::uint8_t>(i));
    writes.push_back(page);
    for (std::uint8_t reg = 0x10; reg < 0x30; ++reg) writes.push_back({0x9E, reg, static_cast<std::uint8_t>(reg ^ 0x5A)});
    std::vector<std::size_t> acknowledges;
    for (const Bytes& write : writes) acknowledges.push_back(stream.transaction(write, 0));
    stream.pause(2450);
    const std::size_t readAt = stream.transaction(Bytes{0x9E, 0x10}, 40) + 1;  // longer than one packet's answer
    acknowledges.push_back(readAt - 1);

    const std::size_t answerLength = stream.answerLength();
    ASSERT_EQ(answerLength, writes.size() + 1 + 40);
    const Bytes transfer = stream.take();
    for (std::size_t at = 0; at + 32 < transfer.size(); at += 32) EXPECT_EQ(transfer[at], 0xAA) << at;

    Bytes answer(answerLength, 0xEE);
    ASSERT_EQ(chip.exchange(transfer, answer), usb::UsbResult::Ok);
    EXPECT_TRUE(chip.faults().empty()) << chip.faults().front();
    const auto& trace = chip.i2cTrace();
    ASSERT_EQ(trace.size(), writes.size() + 1);
    for (std::size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(trace[i].write, writes[i]) << i;
    for (const std::size_t at : acknowledges) EXPECT_EQ(answer[at], 0x00) << "acknowledge at " << at;
    // Registers 0x10..0x2F read back what was written, 0x30.. are still 0.
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(answer[readAt + i], i < 32 ? ((0x10 + i) ^ 0x5A) : 0) << i;
    EXPECT_EQ(chip.traffic().pauseUs, 3000u);
}

// Without a converter on the bus the chip reports every address as not
// acknowledged, writes reach nothing and reads bring back 0xFF.
TEST(Ch341ChipModel, ReportsAnAddressNobodyAcknowledged) {
    sim::SimOptions options;
    options.noConverter = true;
    VirtualClock clock;
    sim::Ch341ChipModel chip(options, clock);
    Ch341CommandStream stream;
    const std::size_t writeAt = stream.transaction(Bytes{0x9E, 0xFF, 0xE1}, 0);
    const std::size_t readAt = stream.transaction(Bytes{0x9E, 0x89}, 2);
    Bytes answer(stream.answerLength());
    ASSERT_EQ(chip.exchange(stream.take(), answer), usb::UsbResult::Ok);
    EXPECT_TRUE(chip.faults().empty()) << chip.faults().front();
    EXPECT_EQ(answer[writeAt] & 0x80, 0x80);
    EXPECT_EQ(answer[readAt] & 0x80, 0x80);
    EXPECT_EQ(answer[readAt + 1], 0xFF);
    EXPECT_EQ(chip.converter().selectedBank(), 0xE0) << "the write was not taken";
    for (const sim::BusTransaction& t : chip.i2cTrace()) EXPECT_FALSE(t.acknowledged);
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
