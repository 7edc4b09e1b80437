// Reading the hub tool's output: trimming, the known lines in their order,
// the phase and the step, and the two verdicts drawn from the whole output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hubtool/hub_tool_output.h"
#include "hubtool/hub_tool_verdict.h"
#include "recording_observer.h"

namespace cv1::test {
namespace {

using hubtool::HubToolOutputReader;
using hubtool::HubToolStatus;

TEST(HubToolChunk, CarriageReturnsGoFirstThenLineFeeds) {
    struct Case {
        std::string piece;
        std::string chunk;
    };
    const std::vector<Case> cases = {
        {"\r\r\n\nabc\r\n", "abc\r\n"},
        {"\n\rabc", "\rabc"},           // a return after a feed stays
        {"\r\n\r\nabc", "\r\nabc"},     // only one round of each
        {"", ""},
        {"\r\n", ""},
        {"  abc", "  abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(hubtool::TrimChunk(c.piece), c.chunk) << testing::PrintToString(c.piece);
}

TEST(HubToolOutput, AnUpdateMovesPhaseStepAndStatusLineAsEachLineArrives) {
    RecordingObserver observer;
    HubToolOutputReader reader(&observer);
    for (const char* piece : {"VLI hub tool\r\n", "Hub[1]_FW_Update_Start...\r\n", "\r\n    erasing...\r\n",
                              "    Writing...\r\n", "    Checking..\r\n", "PD_FW_Update_Start...\r\n",
                              "    Write_FW_to_30000 ...\r\n", "    Write_FW_to_20000 ...\r\n",
                              "Return_Value = 0x1\r\n"})
        reader.addPiece(piece);

    const std::vector<HubToolStatus> expected = {
        {"Hub[1]_FW_Update_Start...\r\n", 1, true},
        {"Hub[1]_FW_Update_Start...    erasing...\r\n", 2, true},
        {"Hub[1]_FW_Update_Start...    Writing...\r\n", 3, true},
        {"Hub[1]_FW_Update_Start...    Checking..\r\n", 4, true},
        {"PD_FW_Update_Start...PD_FW_Update_Start...\r\n", 5, true},
        {"PD_FW_Update_Start block 1...    Write_FW_to_30000 ...\r\n", 6, true},
        {"PD_FW_Update_Start block 2...    Write_FW_to_20000 ...\r\n", 7, true},
        {"Update PASS  Return_Value = 0x1\r\n", 101, false},
    };
    EXPECT_EQ(observer.statuses, expected);
    EXPECT_EQ(reader.step(), 7);
    EXPECT_EQ(reader.phase(), "Update PASS  ");
    EXPECT_EQ(reader.output(),
              "VLI hub tool\r\nHub[1]_FW_Update_Start...\r\n\r\n    erasing...\r\n    Writing...\r\n    Checking..\r\n"
              "PD_FW_Update_Start...\r\n    Write_FW_to_30000 ...\r\n    Write_FW_to_20000 ...\r\nReturn_Value = 0x1\r\n");
}

TEST(HubToolOutput, OnlyTheStartOfAPieceIsCompared) {
    struct Case {
        const char* name;
        std::string piece;
        std::vector<HubToolStatus> statuses;
    };
    const std::vector<Case> cases = {
        {"two lines in one read count once, both shown",
         "    erasing...\r\n    Writing...\r\n",
         {{"    erasing...\r\n    Writing...\r\n", 1, true}}},
        {"a known line after another text", "note\r\n    erasing...\r\n", {}},
        {"shorter than its prefix", "    erasing..", {}},
        {"case matters", "    Erasing...\r\n", {}},
        {"a blank fewer", "   erasing...\r\n", {}},
        {"the bare prefix is enough", "Return_Value = 0x1", {{"Update PASS  Return_Value = 0x1", 101, false}}},
        {"more after the prefix", "    Checking..ok\r\n", {{"    Checking..ok\r\n", 1, true}}},
        {"a line break left after trimming", "\r\n\r\n    erasing...\r\n", {}},
    };
    for (const Case& c : cases) {
        RecordingObserver observer;
        HubToolOutputReader reader(&observer);
        reader.addPiece(c.piece);
        EXPECT_EQ(observer.statuses, c.statuses) << c.name;
    }
}

TEST(HubToolOutput, CountedLinesPastTheHundredthHideStatusLineAndBar) {
    RecordingObserver observer;
    HubToolOutputReader reader(&observer);
    for (int i = 0; i < 102; ++i) reader.addPiece("    Writing...\r\n");
    ASSERT_EQ(observer.statuses.size(), 102u);
    EXPECT_EQ(observer.statuses[99], (HubToolStatus{"    Writing...\r\n", 100, true}));
    EXPECT_EQ(observer.statuses[100], (HubToolStatus{"    Writing...\r\n", 101, false}));
    EXPECT_EQ(observer.statuses[101], (HubToolStatus{"    Writing...\r\n", 102, false}));
    EXPECT_EQ(reader.step(), 102);

    // The 101st line and the passing line both put the bar at 101; only the
    // counted one moves the step.
    reader.addPiece("Return_Value = 0x1\r\n");
    EXPECT_EQ(observer.statuses.back(), (HubToolStatus{"Update PASS  Return_Value = 0x1\r\n", 101, false}));
    EXPECT_EQ(reader.step(), 102);
}

TEST(HubToolOutput, WithoutAnObserverTheOutputIsOnlyCollected) {
    HubToolOutputReader reader(nullptr);
    reader.addPiece("Hub[1]_FW_Update_Start...\r\n");
    reader.addPiece("    erasing...\r\n");
    EXPECT_EQ(reader.output(), "Hub[1]_FW_Update_Start...\r\n    erasing...\r\n");
    EXPECT_EQ(reader.step(), 0);
    EXPECT_EQ(reader.phase(), "");
}

TEST(HubToolVersionLine, TakesTwentyFiveAndTwentyEightCharactersFromTheMarkers) {
    struct Case {
        const char* name;
        std::string output;
        std::string line;
        bool hubFound;
    };
    const std::vector<Case> cases = {
        {"both markers", "Hub[1] FW Version is 0123\r\nPD FW Version is 0A0B0C0D0E0\r\n",
         "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0", true},
        {"PD first, text around", "start\r\nPD FW Version is 0A0B0C0D0E0FF\r\nHub[1] FW Version is 01234567\r\n",
         "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0", true},
        {"without the PD marker the output's start stands in",
         "Device found on port 3\r\nHub[1] FW Version is 0123\r\n",
         "Hub[1] FW Version is 0123 , Device found on port 3\r\nHub[", true},
        {"output ends early", "Hub[1] FW Version is 01", "Hub[1] FW Version is 01 , Hub[1] FW Version is 01", true},
        {"no hub marker", "PD FW Version is 0A0B0C0D0E0\r\n", "VER...", false},
        {"marker in other case", "hub[1] fw version is 0123\r\n", "VER...", false},
        {"empty output", "", "VER...", false},
        {"characters, not bytes", "Hub[1] FW Version is \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9zz",
         "Hub[1] FW Version is \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 , Hub[1] FW Version is \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9zz",
         true},
    };
    for (const Case& c : cases) {
        const hubtool::VersionLine line = hubtool::ScanVersionLine(c.output);
        EXPECT_EQ(line.text, c.line) << c.name;
        EXPECT_EQ(line.hubFound, c.hubFound) << c.name;
    }
}

TEST(HubToolVerdict, OnlyTheExactEndingPasses) {
    struct Case {
        std::string output;
        bool passed;
    };
    const std::vector<Case> cases = {
        {"Writing...\r\nReturn_Value = 0x1\r\n", true},
        {"Return_Value = 0x1\r\n", true},
        {"Return_Value = 0x1", false},
        {"Return_Value = 0x1\n", false},
        {"Return_Value = 0x1\r\n\r\n", false},
        {"Return_Value = 0x1\r\nDone\r\n", false},
        {"Return_Value = 0x10\r\n", false},
        {"return_value = 0x1\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hubtool::UpdatePassed(c.output), c.passed) << testing::PrintToString(c.output);
}

}  // namespace
}  // namespace cv1::test
