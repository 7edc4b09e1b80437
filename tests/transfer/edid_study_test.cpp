// EDID Study: the splitter's sink window with its preparation, the
// firmware's one-page-late read, the check and what gets loaded. A study that
// read nothing of the monitor is refused; the fault matrix has those cells.

#include <algorithm>
#include <fstream>

#include "default_monitors.h"
#include "edid/edid_checksums.h"
#include "edid/edid_text.h"
#include "scratch_folder.h"
#include "transfer/edid_study.h"
#include "transfer_fixture.h"

namespace cv1::test {
namespace {

using transfer::StudyEdid;

const Bytes Out1 = sim::DefaultMonitorEdid(0);
const Bytes Out2 = sim::DefaultMonitorEdid(1);

class EdidStudy : public TransferFixture {
protected:
    // A monitor EDID of our own, kept in a file the simulator reads.
    std::string sinkFile(const Bytes& edid, const std::string& name) {
        const auto path = folder / name;
        std::ofstream file(path, std::ios::binary);
        if (name.ends_with("bin")) {
            file.write(reinterpret_cast<const char*>(edid.data()), static_cast<std::streamsize>(edid.size()));
        } else {
            file << edid::ShowEdidText(edid, false);
        }
        return path.string();
    }

    std::size_t dataReads() const {
        std::size_t count = 0;
        for (std::uint8_t reg = 0x9E; reg <= 0xAD; ++reg) count += readsOf(reg);
        return count;
    }

    ScratchFolder folder;
};

// A monitor announcing `extensions` blocks after the base block, with valid
// checksums on blocks 0 and 1 and recognisable bytes in the blocks after.
Bytes monitorWithExtensions(std::uint8_t extensions) {
    Bytes edid = Out1;
    edid[126] = extensions;
    edid::FixEdidChecksums(edid);
    for (std::size_t i = 256; i < 512; ++i) edid.push_back(static_cast<std::uint8_t>(i));
    return edid;
}

TEST_F(EdidStudy, SplitPreparesOnceThenReadsEightBlocksOfTheChosenOutput) {
    start("split");
    cells.StudyPrepPending = 1;
    auto ctx = context();
    const DeviceResult first = StudyEdid(ctx, 0);
    EXPECT_EQ(first.data, Out1);
    EXPECT_TRUE(first.succeeded());
    EXPECT_TRUE(op->messages().empty());
    EXPECT_EQ(cells.StudyPrepPending.load(), 0);
    EXPECT_EQ(writesTo(0xB3), (std::vector<std::uint8_t>{0xAA, 0x0A, 0xBB, 0x0B}));
    EXPECT_EQ(writesTo(0xB1), std::vector<std::uint8_t>(8, 0x00));
    EXPECT_EQ(writesTo(0xB2), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(readsOf(0xB1), 8u);
    EXPECT_EQ(clock.waits, (std::vector<std::uint32_t>{100, 200, 100, 400, 20, 20, 20, 20, 20, 20, 20, 20}));
    std::vector<std::string> shown;
    for (const auto& [text, percent] : op->progress()) shown.push_back(text);
    EXPECT_EQ(shown, (std::vector<std::string>{"EDID read start 1%", "EDID read in progress 12%", "EDID read in progress 25%",
                                               "EDID read in progress 37%", "EDID read in progress 50%",
                                               "EDID read in progress 62%", "EDID read in progress 75%",
                                               "EDID read in progress 87%", "EDID read in progress 100%",
                                               "EDID read in progress 101%", "EDID read done 101%"}));

    forget();
    auto again = context();
    const DeviceResult second = StudyEdid(again, 1);
    EXPECT_EQ(second.data, Out2);  // 128 bytes: no extension
    EXPECT_TRUE(writesTo(0xB3).empty());
    EXPECT_EQ(writesTo(0xB1), std::vector<std::uint8_t>(8, 0x01));
    EXPECT_EQ(clock.nowMs, 160u);
}

TEST_F(EdidStudy, SplitWithoutItsPreparationReadsNothingUsable) {
    start("split");
    cells.StudyPrepPending = 0;  // as if the reset before had not been noticed
    auto ctx = context();
    const DeviceResult studied = StudyEdid(ctx, 0);
    EXPECT_FALSE(studied.succeeded());
    EXPECT_TRUE(studied.told);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid read error!!!"}));
    EXPECT_EQ(studied.data, Bytes(128, 0x00));  // loaded all the same
    const auto shown = op->progress();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], (std::pair<std::string, std::int32_t>{"EDID read done 200%", 200}));
    EXPECT_EQ(shown.back(), (std::pair<std::string, std::int32_t>{"EDID read done 101%", 101}));

    // After a reset the flag is set again and the next study prepares.
    bus->ResetPulse(Model::Split);
    EXPECT_EQ(StudyEdid(ctx, 0).data, Out1);
}

TEST_F(EdidStudy, SplitFirmwareWithoutPreparationBitOnlyWaits) {
    start("split,version=00.00.00.00.00");
    cells.StudyPrepPending = 1;
    auto ctx = context();
    EXPECT_EQ(StudyEdid(ctx, 1).data, Out2);
    EXPECT_TRUE(writesTo(0xB3).empty());
    EXPECT_EQ(readsOf(0xB3), 1u);
    EXPECT_EQ(clock.nowMs, 400u + 160u);
}

TEST_F(EdidStudy, EmulatorReadsThirtyThreePassesOnePageLate) {
    start("emulator");
    auto ctx = context();
    const DeviceResult studied = StudyEdid(ctx, 1);  // the output plays no part
    EXPECT_EQ(studied.data, Out1);
    EXPECT_TRUE(studied.succeeded());
    std::vector<std::uint8_t> pages(33);
    std::iota(pages.begin(), pages.end(), std::uint8_t{0});
    EXPECT_EQ(writesTo(0xC8), pages);
    EXPECT_EQ(dataReads(), 512u);
    EXPECT_EQ(writesTo(0xB0), (std::vector<std::uint8_t>{0x01}));  // left in transfer mode
    EXPECT_EQ(writesTo(0xEE), (std::vector<std::uint8_t>{0x01, 0x00}));
    EXPECT_EQ(fixedWaitMs(), 530u);
    const auto values = progressValues();
    ASSERT_EQ(values.size(), 34u);
    for (std::size_t k = 0; k < 33; ++k) EXPECT_EQ(values[k], static_cast<std::int32_t>(3 * k));
    EXPECT_EQ(values.back(), 101);

    // The first study left transfer mode on and an exchange just closed; the
    // next one, straight after, starts its own.
    forget();
    auto again = context();
    EXPECT_EQ(StudyEdid(again, 1).data, Out1);
}

TEST_F(EdidStudy, EmulatorStudyRidesOutALatePage) {
    start("emulator,edid-timeout=4:20");
    auto ctx = context();
    EXPECT_EQ(StudyEdid(ctx, 0).data, Out1);
    EXPECT_EQ(fixedWaitMs(), 530u);
    EXPECT_GE(pollWaitMs(), 2 * 19 * 20u);
    EXPECT_TRUE(op->messages().empty());
}

TEST_F(EdidStudy, LoadsAsManyBytesAsTheMonitorAnnounces) {
    struct Case {
        const char* model;
        std::uint8_t extensions;
        std::size_t loaded;
        bool zerosAfter256;  // the splitter's window reaches 256 bytes only
    };
    const Case cases[] = {{"emulator", 2, 384, false}, {"emulator", 3, 512, false}, {"split", 2, 384, true},
                          {"split", 3, 512, true},    {"emulator", 4, 0, false},   {"split", 5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.extensions));
        const Bytes monitor = monitorWithExtensions(c.extensions);
        start(std::string(c.model) + ",sink1=" + sinkFile(monitor, "monitor.bin"));
        cells.StudyPrepPending = 1;
        op = std::make_unique<ScriptedOperator>();
        auto ctx = context();
        const DeviceResult studied = StudyEdid(ctx, 0);
        // More than the buffers hold is no success, though the window has
        // always said nothing about it.
        EXPECT_EQ(studied.succeeded(), c.loaded != 0);
        EXPECT_TRUE(op->messages().empty());
        ASSERT_EQ(studied.data.size(), c.loaded);
        if (c.loaded == 0) continue;
        EXPECT_EQ(Bytes(studied.data.begin(), studied.data.begin() + 256), Bytes(monitor.begin(), monitor.begin() + 256));
        const Bytes after(studied.data.begin() + 256, studied.data.end());
        EXPECT_EQ(after, c.zerosAfter256 ? Bytes(c.loaded - 256, 0)
                                         : Bytes(monitor.begin() + 256, monitor.begin() + static_cast<std::ptrdiff_t>(c.loaded)));
    }
}

TEST_F(EdidStudy, AFailedCheckIsReportedButTheEdidStillLoads) {
    Bytes badBlock1 = Out1;
    badBlock1[200] ^= 0x01;
    struct Case {
        std::string words;
        std::uint8_t output;
        Bytes loaded;
    };
    const Case cases[] = {
        {"emulator,sink1=" + sinkFile(badBlock1, "bad.txt"), 0, badBlock1},
        {"split,sink2=" + sinkFile(badBlock1, "bad.bin"), 1, badBlock1},
        {"emulator,no-sink1", 0, Bytes(128, 0)},
        {"split,no-sink2", 1, Bytes(128, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        start(c.words);
        cells.StudyPrepPending = 1;
        op = std::make_unique<ScriptedOperator>();
        auto ctx = context();
        const DeviceResult studied = StudyEdid(ctx, c.output);
        EXPECT_FALSE(studied.succeeded());
        EXPECT_TRUE(studied.told);
        EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid read error!!!"}));
        EXPECT_EQ(studied.data, c.loaded);
        EXPECT_EQ(progressValues().back(), 101);
    }
}

}  // namespace
}  // namespace cv1::test
