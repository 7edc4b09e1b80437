#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "converter/flash_pacing.h"

namespace cv1::test {
namespace {

// One step of a register sequence: a write (register, value), a read of a
// register, or a protocol wait in milliseconds.
struct Step {
    enum class Kind { Write, Read, Wait } kind;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    std::uint32_t waitMs = 0;
    std::size_t length = 1;  // data bytes written
};

Step W(std::uint8_t reg, std::uint8_t value) { return {Step::Kind::Write, reg, value}; }
Step R(std::uint8_t reg) { return {Step::Kind::Read, reg}; }
Step Wait(std::uint32_t ms) { return {Step::Kind::Wait, 0, 0, ms}; }
Step DataPort(std::size_t length) { return {Step::Kind::Write, 0x59, 0xAA, 0, length}; }

struct PacingCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::uint32_t> pauses;  // the non-zero pauses, in order
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class FlashPacerTest : public ::testing::TestWithParam<PacingCase> {};

// The pause before the next flash command makes up what one transfer per
// access (0.35 ms each) gave the step, beyond the accesses' own bus time at
// 750 kHz (12 us a byte) and the protocol waits in between.
TEST_P(FlashPacerTest, PausesBeforeTheNextFlashCommandAsLongAsSeparateTransfersTook) {
    FlashPacer pacer;
    std::vector<std::uint32_t> pauses;
    for (const Step& step : GetParam().steps) {
        if (step.kind == Step::Kind::Wait) {
            pacer.waited(step.waitMs);
            continue;
        }
        std::vector<std::uint8_t> frame{step.reg};
        if (step.kind == Step::Kind::Write) frame.resize(1 + step.length, step.value);
        if (const std::uint32_t pause = pacer.beforeAccess(frame, step.kind == Step::Kind::Read ? 1 : 0); pause != 0)
            pauses.push_back(pause);
    }
    EXPECT_EQ(pauses, GetParam().pauses);
}

// Chunk set-up and commit of the "DP Emulator" firmware and the "DP Split"
// EDID page; page program of the "DP Split" firmware.
const std::vector<Step> ChunkPrepare = {W(0x5A, 0x04), W(0x5A, 0x00), W(0x5E, 0xDF), W(0x5A, 0x20), W(0x5A, 0x00), W(0x58, 0x21)};
const std::vector<Step> ChunkCommit = {W(0x5B, 0), W(0x5C, 0), W(0x5D, 0x20), W(0x5A, 0x10), W(0x5A, 0x00)};
std::vector<Step> pageProgram(std::size_t dataLength) {
    return {W(0xFF, 0xE0), W(0x55, 0x80), W(0x5E, 0xC0), W(0x58, 0x21), DataPort(dataLength),
            W(0x5A, 0x04), W(0x5A, 0x00), W(0x5A, 0x30), W(0x5A, 0x00)};
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FlashPacerTest,
    ::testing::Values(
        // Commit, release, then the next chunk's write enable: 2 accesses of
        // 3 bytes each, 700 - 2 x 36 us.
        PacingCase{"ChunkToChunk", join({ChunkPrepare, ChunkCommit, ChunkPrepare, ChunkCommit}), {628}},
        // After the last chunk the verify opens the flash: release plus six
        // writes of the flash opening up to its execute.
        PacingCase{"LastChunkToVerifyOpen",
                   join({ChunkPrepare, ChunkCommit,
                         {W(0xFF, 0xE0), W(0xEE, 0x01), W(0x5E, 0xC1), W(0x58, 0x00), W(0x59, 0x50), W(0x5A, 0x10)}}),
                   {2450 - 7 * 36}},
        // Page to page: release, four set-up writes, the data, the write
        // enable. The page's 258 bytes alone take 3.1 ms on the bus.
        PacingCase{"PageToPage", join({pageProgram(256), pageProgram(256)}), {}},
        PacingCase{"PageWithShortDataToPage", join({pageProgram(1), pageProgram(1)}), {2450 - 7 * 36}},
        // The EDID write waits 1 ms after each commit: the wait covers the step.
        PacingCase{"ChunkThenProtocolWait", join({ChunkPrepare, ChunkCommit, {Wait(1)}, ChunkPrepare}), {}},
        // A block erase is followed by its release and a long wait.
        PacingCase{"EraseThenWait",
                   {W(0x5A, 0x04), W(0x5A, 0x00), W(0x5B, 0), W(0x5C, 0x80), W(0x5D, 0), W(0x5A, 0x01), W(0x5A, 0x00),
                    Wait(500), W(0x5A, 0x04)},
                   {}},
        // Reading the status port right after an erase is a flash command too.
        PacingCase{"EraseThenStatusRead", {W(0x5A, 0x01), W(0x5A, 0x00), R(0x5F)}, {628}},
        // Execute of a read (operation 0x5F) needs no pacing.
        PacingCase{"ReadExecuteIsNotPaced",
                   {W(0x5E, 0x5F), W(0x5A, 0x20), W(0x5A, 0x00), W(0x5A, 0x10), W(0x5A, 0x00), R(0x5F)},
                   {}}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv1::test
