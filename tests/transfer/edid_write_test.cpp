// Writing an EDID: the firmware's page exchange on a "DP Emulator", the flash
// area on a "DP Split", and every way either can fail.

#include <algorithm>
#include <numeric>

#include "converter/flash_controller.h"
#include "flash_sequences.h"
#include "transfer/edid_write.h"
#include "transfer_fixture.h"

namespace cv1::test {
namespace {

using transfer::TransferEdid;

class EdidWrite : public TransferFixture {
protected:
    std::uint64_t sumOfWaits() const { return std::accumulate(clock.waits.begin(), clock.waits.end(), std::uint64_t{0}); }
    // Asks the simulated converter directly instead of over the bus, so the check adds no frame to
    // the trace.
    std::uint8_t transferMode() const { return bridge->converter().registerValue(0xE0, 0xB0); }
};

// A register write is three bytes on the bus; a register read, below, sends just the first two.
Bytes frame(std::uint8_t reg, std::uint8_t value) { return {0x9E, reg, value}; }
Bytes readOf(std::uint8_t reg) { return {0x9E, reg}; }

// The tables alternate register and value, so the loop steps by two and needs an even length.
template <std::size_t N>
void appendPairs(std::vector<Bytes>& frames, const RegisterPairTable<N>& table) {
    for (std::size_t i = 0; i < table.size(); i += 2) frames.push_back(frame(table[i], table[i + 1]));
}

// A flash read of `count` bytes from `address`: the opening tables, then each
// 32-byte chunk's address and read.
std::vector<Bytes> flashReadFrames(std::uint32_t address, std::size_t count) {
    std::vector<Bytes> frames;
    appendPairs(frames, FlashOpenTable);
    appendPairs(frames, FlashModeTable);
    // 128 bytes make four chunks, at offsets 0, 32, 64 and 96. The third byte of the 0x5F frame is
    // the chunk's length, which is below 32 only when the count is no multiple of 32.
    for (std::size_t at = 0; at < count; at += 32) {
        appendPairs(frames, withFlashAddress(FlashReadAddressTable, 3, address + static_cast<std::uint32_t>(at)));
        frames.push_back({0x9E, 0x5F, static_cast<std::uint8_t>(std::min<std::size_t>(32, count - at))});
    }
    return frames;
}

TEST_F(EdidWrite, OneBlockGoesThroughTheCommandWindowPageByPage) {
    start("emulator");
    const Bytes data = pattern(128);
    auto ctx = context();
    EXPECT_TRUE(TransferEdid(ctx, data).succeeded());

    // What the area holds is read first, so that a failure can say what changed.
    std::vector<Bytes> expected = flashReadFrames(0x70000, 128);
    // The session opening, the ready register 0x80 and then transfer mode on; no page may go out
    // before 0xB0 holds 0x01.
    for (const Bytes& f : {frame(0xFF, 0xE0), frame(0xEE, 0x00), frame(0xFF, 0xE0), readOf(0x80), frame(0xB0, 0x01)})
        expected.push_back(f);
    // Each page is bracketed by 0xDE: 0x01 before its number and bytes, 0x02 after them. The
    // status register 0xAE is read before both, so a page is neither opened nor closed without
    // asking the firmware first.
    for (std::uint8_t page = 0; page < 8; ++page) {
        // Page 0's status read only settles it; the others wait for 0x02.
        for (const Bytes& head : {readOf(0xAE), frame(0xDE, 0x01), frame(0xFF, 0xE0), frame(0xC4, 0x57),
                                  frame(0xC5, 0x56), frame(0xC6, 0x34), frame(0xC7, 0x3A), frame(0xC8, page),
                                  frame(0xC9, 0x20)})
            expected.push_back(head);
        // The sixteen bytes go to registers 0xCA to 0xD9, one frame each; byte 15 of page 7 is
        // data[127], the last of the block.
        for (std::uint8_t n = 0; n < 16; ++n)
            expected.push_back(frame(static_cast<std::uint8_t>(0xCA + n), data[page * 16u + n]));
        expected.push_back(readOf(0xAE));
        expected.push_back(frame(0xDE, 0x02));
    }
    // Ending transfer mode is what makes the firmware store the EDID, so it has to come after the
    // last page and before the read-back.
    expected.push_back(frame(0xFF, 0xE0));
    expected.push_back(frame(0xB0, 0x00));
    // Then the read-back of what the firmware stored.
    for (const Bytes& f : flashReadFrames(0x70000, 128)) expected.push_back(f);
    // How often a status register is polled depends on the firmware's timing, so the expected list
    // names each polled read once and repeats are dropped from the trace before comparing.
    EXPECT_EQ(framesWithoutRepeatedReads(), expected);

    // 10 ms before closing each page, 200 ms after page 0 and after the last,
    // then the switching waits.
    EXPECT_EQ(fixedWaits(),
              (std::vector<std::uint32_t>{10, 200, 10, 10, 10, 10, 10, 10, 10, 200, 1000, 1000, 1000, 1000, 500, 500}));
    EXPECT_EQ(flash(0x70000, 128), data);
    EXPECT_TRUE(op->messages().empty());
}

TEST_F(EdidWrite, SixteenPagesShowTheirProgressAndTake5560Milliseconds) {
    start("emulator");
    const Bytes data = pattern(256);
    auto ctx = context();
    EXPECT_TRUE(TransferEdid(ctx, data).succeeded());

    // Sixteen closing waits of 10 ms, two of 200 ms, four of 1000 ms and two of 500 ms: 160 + 400
    // + 4000 + 1000 = 5560. Time spent polling is counted apart, in pollWaitMs().
    EXPECT_EQ(fixedWaitMs(), 5560u);
    std::vector<std::uint8_t> pages(16);
    std::iota(pages.begin(), pages.end(), std::uint8_t{0});
    EXPECT_EQ(writesTo(0xC8), pages);

    const auto shown = op->progress();
    // One text per page, five for the switching waits and one update that hides the window. Pages
    // advance by a whole 6%, so the sixteenth shows 96% and the switching texts carry on from 97%.
    ASSERT_EQ(shown.size(), 16u + 5u + 1u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(shown[i].first, "EDID update in progress " + std::to_string(6 * (i + 1)) + "%");
    EXPECT_EQ(shown[16].first, "EDID switching progress 97%");
    EXPECT_EQ(shown[17].first, "EDID switching in progress 98%");
    EXPECT_EQ(shown[18].first, "EDID switching in progress 99%");
    EXPECT_EQ(shown[19].first, "EDID switching in progress 100%");
    EXPECT_EQ(shown[20].first, "EDID switching in progress 100%");
    EXPECT_EQ(shown[21].second, 200);  // hidden

    EXPECT_EQ(flash(0x70000, 256), data);
    // The 256 bytes after the EDID stay erased: the firmware stores what it was sent and nothing
    // beyond it.
    EXPECT_EQ(flash(0x70100, 256), Bytes(256, 0xFF));
    EXPECT_EQ(transferMode(), 0x00);
}

TEST_F(EdidWrite, EveryBlockGoesAsItsEightPages) {
    // 8, 24 and 32 pages; the two-block length has its own test above. At 512 bytes nothing is
    // left after the EDID, so the last check then compares two empty ranges.
    for (const std::size_t length : {128u, 384u, 512u}) {
        SCOPED_TRACE(length);
        start("emulator");
        const Bytes data = pattern(length);
        auto ctx = context();
        EXPECT_TRUE(TransferEdid(ctx, data).succeeded());
        EXPECT_EQ(writesTo(0xC8).size(), length / 16);
        EXPECT_EQ(flash(0x70000, length), data);
        EXPECT_EQ(flash(0x70000 + static_cast<std::uint32_t>(length), 512 - length), Bytes(512 - length, 0xFF));
    }
}

TEST_F(EdidWrite, WhatIsNoWholeEdidOrMoreThanTheModelKeepsIsRefusedBeforeAnyTraffic) {
    struct Case {
        const char* model;
        std::size_t length;
        const char* says;  // besides the byte count
    };
    // The wording shows which rule refused the length. Zero and anything that is no multiple of
    // 128 get the "one to four blocks" text, even 513, which is also too long. 640 is five whole
    // blocks, so it meets the 512-byte limit instead, and 384 is a sound EDID that only the split
    // has no room for.
    const Case cases[] = {
        {"emulator", 0, "one to four blocks"},   {"split", 2, "one to four blocks"},
        {"emulator", 15, "one to four blocks"},  {"emulator", 200, "one to four blocks"},
        {"split", 255, "one to four blocks"},    {"emulator", 640, "at most 512"},
        {"split", 513, "one to four blocks"},    {"split", 384, "keeps 256 bytes (two blocks)"},
        {"split", 512, "keeps 256 bytes (two blocks)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.length));
        start(c.model);
        // A fresh operator for each case, or the count of one message below would include those of
        // earlier cases.
        op = std::make_unique<ScriptedOperator>();
        auto ctx = context();
        EXPECT_FALSE(TransferEdid(ctx, pattern(c.length)).succeeded());
        EXPECT_TRUE(frames().empty());
        ASSERT_EQ(op->messages().size(), 1u);
        const std::string told = op->messages()[0].message.text;
        EXPECT_NE(told.find("holds " + std::to_string(c.length) + " bytes"), std::string::npos) << told;
        EXPECT_NE(told.find(c.says), std::string::npos) << told;
    }
}

TEST_F(EdidWrite, AStoreLaterThanTheClosingWaitsIsWaitedForUpToTwoSeconds) {
    // The first read-back comes 5 s after transfer mode ends; the converter's
    // clock also counts the time the transfers themselves take.
    struct Case {
        std::uint32_t storeMs;
        bool stored;
        std::uint32_t fewestExtraMs, mostExtraMs;  // waited after the closing sequence
    };
    // A store that takes 6000 ms is at most 1000 ms away when the closing waits (4 x 1000 + 2 x
    // 500 ms) are over, and nearer once transfer time is counted, hence a range. The immediate
    // store must cost no extra wait at all, and the one that never comes in time must cost exactly
    // the full 2000 ms.
    for (const Case c : {Case{0, true, 0, 0}, Case{6000, true, 250, 1000}, Case{600000, false, 2000, 2000}}) {
        SCOPED_TRACE(c.storeMs);
        start("emulator,edid-store-ms=" + std::to_string(c.storeMs));
        const Bytes data = pattern(256);
        auto ctx = context();
        EXPECT_EQ(TransferEdid(ctx, data).succeeded(), c.stored);
        EXPECT_EQ(messageTexts(), c.stored ? std::vector<std::string>{} : std::vector<std::string>{"Edid Err!!!"});
        EXPECT_GE(fixedWaitMs(), 5560u + c.fewestExtraMs);
        EXPECT_LE(fixedWaitMs(), 5560u + c.mostExtraMs);
        // Compared in both directions: a reported failure must also mean that the new EDID is not
        // in the flash.
        EXPECT_EQ(flash(0x70000, 256) == data, c.stored);
    }
}

TEST_F(EdidWrite, TwoLatePagesAreToleratedAndTheThirdEndsTheWrite) {
    // Each late page costs one timed-out poll: 21 reads of 0xAE, 20 waits of 20 ms.
    start("emulator,edid-timeout=3:9");
    const Bytes data = pattern(256);
    auto ctx = context();
    EXPECT_TRUE(TransferEdid(ctx, data).succeeded());
    EXPECT_EQ(fixedWaitMs(), 5560u);
    // Two timed-out polls of 20 x 20 ms each. This is a lower bound because ordinary status polls
    // add to the same sum, while the fixed waits above stay at 5560 ms.
    EXPECT_GE(pollWaitMs(), 2 * 400u);
    EXPECT_TRUE(op->messages().empty());
    EXPECT_EQ(flash(0x70000, 256), data);

    // Late pages are counted over the whole write, not in a row: pages 1, 5 and 7 have punctual
    // ones between them, and the third still ends it.
    start("emulator,edid-timeout=1:5:7");
    auto late = context();
    EXPECT_FALSE(TransferEdid(late, data).succeeded());
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid Err!!!"}));
    // The write stops after page 7's exchange, with transfer mode left on.
    EXPECT_EQ(writesTo(0xC8).back(), 7);
    // No 0x00 follows, so the firmware is never told to store and the flash below stays erased,
    // although seven pages and more were exchanged.
    EXPECT_EQ(writesTo(0xB0), (std::vector<std::uint8_t>{0x01}));
    EXPECT_EQ(transferMode(), 0x01);
    EXPECT_EQ(flash(0x70000, 256), Bytes(256, 0xFF));
    EXPECT_EQ(progressValues().back(), 200);
}

TEST_F(EdidWrite, FirmwareThatNeverGetsReadyIsReportedTwice) {
    start("emulator,edid-never-ready");
    auto ctx = context();
    EXPECT_FALSE(TransferEdid(ctx, pattern(256)).succeeded());
    // The ready wait reports its own failure first, then the transfer adds its verdict; the order
    // is part of the check.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"usb fail!!!", "Edid Err!!!"}));
    EXPECT_EQ(readsOf(0x80), 19u);
    // Giving up on the ready register leaves transfer mode untouched, so the single progress
    // update is the one that hides the window.
    EXPECT_TRUE(writesTo(0xB0).empty());
    EXPECT_EQ(progressValues(), (std::vector<std::int32_t>{200}));
}

TEST_F(EdidWrite, ADisconnectedEmulatorFailsAtOnce) {
    start("emulator");
    cells.ConverterConnected = 0;
    auto ctx = context();
    EXPECT_FALSE(TransferEdid(ctx, pattern(256)).succeeded());
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{"Edid Err!!!\nNo converter is connected behind the bridge"}));
    EXPECT_EQ(op->messages().back().message.next.step, NextStep::ConnectConverter);
    EXPECT_EQ(frames(), (std::vector<Bytes>{frame(0xFF, 0xE0), frame(0xEE, 0x00)}));
}

TEST_F(EdidWrite, AConverterUnpluggedMidwayEndsInEdidErr) {
    // The first sixty transactions go through and all later ones are lost, the read-back included.
    start("emulator,unplug-after=60");
    auto ctx = context();
    EXPECT_FALSE(TransferEdid(ctx, pattern(256)).succeeded());
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid Err!!!"}));
    EXPECT_EQ(progressValues().back(), 200);
}

TEST_F(EdidWrite, SplitProgramsTheFlashAreaPageByPage) {
    start("split");
    const Bytes data = pattern(256);
    auto ctx = context();
    EXPECT_TRUE(TransferEdid(ctx, data).succeeded());
    EXPECT_EQ(flash(0x3FC00, 256), data);
    EXPECT_TRUE(op->messages().empty());

    // The area read as it was; open, erase, then eight times: prepare, 32
    // single-register data writes, commit at the page's address; then close.
    std::vector<Bytes> expected = flashReadFrames(0x3FC00, 256);
    appendPairs(expected, FlashOpenTable);
    // Registers 0x5B to 0x5D take a flash address from high byte to low. The erase is given
    // 0x038000, not the start of the EDID area at 0x3FC00.
    for (const Bytes& f : {frame(0xFF, 0xE0), frame(0x5A, 0x04), frame(0x5A, 0x00), frame(0x5B, 0x03),
                           frame(0x5C, 0x80), frame(0x5D, 0x00), frame(0x5A, 0x01), frame(0x5A, 0x00)})
        expected.push_back(f);
    // Flash pages are 32 bytes here, against 16 in the emulator's command window, so 256 bytes
    // make eight of them. The preparation is repeated for every page.
    for (std::uint32_t page = 0; page < 8; ++page) {
        for (const Bytes& f : {frame(0xFF, 0xE1), frame(0x03, 0x3F), frame(0x03, 0xFF), frame(0xFF, 0xE0),
                               frame(0x5A, 0x04), frame(0x5A, 0x00), frame(0x5E, 0xDF), frame(0x5A, 0x20),
                               frame(0x5A, 0x00), frame(0x58, 0x21)})
            expected.push_back(f);
        for (std::size_t n = 0; n < 32; ++n) expected.push_back(frame(0x59, data[page * 32 + n]));
        // The address follows the data and comes just before the commit. Page 7 lies at 0x3FC00 +
        // 0xE0 = 0x3FCE0 and is sent as 0x03, 0xFC, 0xE0.
        const std::uint32_t address = 0x3FC00 + 32 * page;
        for (const Bytes& f : {frame(0x5B, static_cast<std::uint8_t>(address >> 16)),
                               frame(0x5C, static_cast<std::uint8_t>(address >> 8)),
                               frame(0x5D, static_cast<std::uint8_t>(address)), frame(0x5A, 0x10), frame(0x5A, 0x00)})
            expected.push_back(f);
    }
    expected.push_back(frame(0x5A, 0x08));
    expected.push_back(frame(0x5A, 0x00));
    // What follows is the read-back of the area, nothing else.
    for (const Bytes& f : flashReadFrames(0x3FC00, 256)) expected.push_back(f);
    EXPECT_EQ(framesWithoutRepeatedReads(), expected);

    // An exact total for the whole write, so a wait added, dropped or changed anywhere in the
    // sequence shows up here.
    EXPECT_EQ(clock.nowMs, 519u);
    const auto values = progressValues();
    // One update per byte and one to hide the window. The percentage is cut to a whole number:
    // byte 2 still shows 0, byte 3 shows 1 and byte 255 shows 99.
    ASSERT_EQ(values.size(), 257u);
    for (std::size_t written = 1; written <= 256; ++written)
        EXPECT_EQ(values[written - 1], static_cast<std::int32_t>(written / 2.56)) << written;
    EXPECT_EQ(values.back(), 200);
}

// The area is programmed whole, but what follows a one-block EDID stays
// erased: no second block is made up, and the read-back proves the block given.
TEST_F(EdidWrite, SplitLeavesTheAreaErasedAfterASingleBlock) {
    start("split");
    auto ctx = context();
    const Bytes block = pattern(128);
    EXPECT_TRUE(TransferEdid(ctx, block).succeeded());
    Bytes expected = block;
    expected.resize(256, 0xFF);
    EXPECT_EQ(flash(0x3FC00, 256), expected);
    const std::vector<std::uint8_t> prepared = writesTo(0x03);  // 0x3F opens each page's preparation
    EXPECT_EQ(std::count(prepared.begin(), prepared.end(), 0x3F), 8);  // all eight pages, as for two blocks
}

TEST_F(EdidWrite, SplitReadBackCatchesWhatTheFlashDidNotTake) {
    struct Case {
        const char* words;
        const char* why;
        const char* told;
    };
    for (const Case c : {Case{"split,flip=0x3FC21:4", "a flash bit that does not hold", "Edid Err!!!"},
                         Case{"split,absent", "no bridge, so nothing was written or read",
                              "Edid Err!!!\nNo bridge answers; check that the USB-I2C bridge is plugged in."}}) {
        SCOPED_TRACE(c.why);
        start(c.words);
        auto ctx = context();
        EXPECT_FALSE(TransferEdid(ctx, pattern(256)).succeeded());
        EXPECT_EQ(messageTexts(), (std::vector<std::string>{c.told}));
        EXPECT_EQ(progressValues().back(), 200);
        op = std::make_unique<ScriptedOperator>();
    }
}

// Sent the chosen model's way, proven where the converter's own model keeps
// its EDID: a write the converter of the other model did not take is a
// failure that says so, never a read-back of the chosen model's area.
TEST_F(EdidWrite, AWriteForTheOtherModelIsReadBackWhereTheConvertersOwnModelKeepsItsEdid) {
    const Bytes data = pattern(256);
    {
        SCOPED_TRACE("DP Split way into a DP Emulator");
        start("emulator");
        const Bytes held = flash(0x70000, 256);
        cells.ReportedModel.store(Model::Emulator);
        cells.ModelFlag = Model::Split;
        auto ctx = context();
        const DeviceResult written = TransferEdid(ctx, data);
        EXPECT_FALSE(written.succeeded());
        EXPECT_EQ(flash(0x3FC00, 256), data);  // programmed where a "DP Split" keeps it
        EXPECT_EQ(flash(0x70000, 256), held);
        EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid Err!!!"}));
        EXPECT_TRUE(written.text.ends_with(" The converter reports itself as a DP Emulator, which does not take an "
                                           "EDID written the DP Split way; write it the DP Emulator way"))
            << written.text;
        EXPECT_EQ(written.next.step, NextStep::WriteTheReportedModelsWay);
        EXPECT_EQ(written.next.model, Model::Emulator);
        // What came back was read at the "DP Emulator" area, after the last page.
        const std::vector<Bytes> sent = frames();
        const auto close = std::find(sent.begin(), sent.end(), frame(0x5A, 0x08));
        ASSERT_NE(close, sent.end());
        const std::vector<Bytes> readBack = flashReadFrames(0x70000, 256);
        EXPECT_NE(std::search(close, sent.end(), readBack.begin(), readBack.end()), sent.end());
    }
    {
        SCOPED_TRACE("DP Emulator way into a DP Split");
        start("split");
        cells.ReportedModel.store(Model::Split);
        cells.ModelFlag = Model::Emulator;
        auto ctx = context();
        const DeviceResult written = TransferEdid(ctx, data);
        EXPECT_FALSE(written.succeeded());
        const std::vector<std::string> told = messageTexts();
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0], "usb fail!!!\nThe converter reports itself as a DP Split, which does not take an EDID "
                           "written the DP Emulator way; write it the DP Split way");
        const NextStepFor next = op->messages()[0].message.next;
        EXPECT_EQ(next.step, NextStep::WriteTheReportedModelsWay);
        EXPECT_EQ(next.model, Model::Split);
        EXPECT_EQ(told[1], "Edid Err!!!");
    }
}

}  // namespace
}  // namespace cv1::test
