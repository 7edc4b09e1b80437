// cv1 edid set, write, study and export against the simulated converter, run
// as the operator runs them; and cv1 reset telling a refused pin change.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "default_monitors.h"
#include "edid/edid_text.h"
#include "file_contents.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void putFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Cv1EdidTransfer : public ::testing::Test {
protected:
    std::string bridge(const std::string& words) {
        return "--bridge " + quoted("sim:" + words + ",flash=" + (folder / "flash.bin").string());
    }
    std::string file(const std::string& name) { return quoted((folder / name).string()); }

    ScratchFolder folder;
};

TEST_F(Cv1EdidTransfer, SetThenExportGivesTheGeneratedBytesBack) {
    for (const char* model : {"split", "emulator"}) {
        for (const std::string choice : {"Default", "2560x1440@60", "7680x2160@60", "--custom 1600 900 60"}) {
            SCOPED_TRACE(std::string(model) + " " + choice);
            const CommandResult set = cv1(bridge(model) + " edid set " + choice);
            ASSERT_EQ(set.exitCode, 0) << set.err;
            EXPECT_TRUE(contains(set.err, "EDID OK")) << set.err;
            EXPECT_TRUE(contains(set.err, " 100%\n")) << set.err;  // the progress's last line

            const CommandResult exported = cv1(bridge(model) + " edid export -o " + file("back.bin"));
            ASSERT_EQ(exported.exitCode, 0) << exported.err;
            const CommandResult generated =
                cv1("edid generate " + choice + " --model " + model + " -o " + file("expected.bin"));
            ASSERT_EQ(generated.exitCode, 0) << generated.err;
            EXPECT_EQ(readFileBytes(folder / "back.bin"), readFileBytes(folder / "expected.bin"));
        }
    }
}

TEST_F(Cv1EdidTransfer, WriteTakesAFileAndExportShowsItAsText) {
    const std::string text = edid::ShowEdidText(sim::DefaultMonitorEdid(0), false);
    putFile(folder / "monitor.txt", text);
    const CommandResult write = cv1(bridge("emulator") + " edid write " + file("monitor.txt"));
    ASSERT_EQ(write.exitCode, 0) << write.err;

    const CommandResult exported = cv1(bridge("emulator") + " edid export");
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string expected = text;
    std::erase(expected, '\r');
    EXPECT_EQ(exported.out, expected);
}

TEST_F(Cv1EdidTransfer, StudyBringsTheMonitorOfEachOutput) {
    const Bytes own = sim::DefaultMonitorEdid(1);
    putFile(folder / "own.bin", std::string(own.begin(), own.end()));
    struct Case {
        std::string words;
        std::string arguments;
        Bytes expected;
    };
    const Case cases[] = {
        {"split", "--out 1", sim::DefaultMonitorEdid(0)},
        {"split", "--out 2", sim::DefaultMonitorEdid(1)},
        {"split,sink1=" + (folder / "own.bin").string(), "", own},
        {"emulator,sink1=" + (folder / "own.bin").string(), "", own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words + " " + c.arguments);
        const CommandResult study = cv1(bridge(c.words) + " edid study " + c.arguments + " -o " + file("study.bin"));
        ASSERT_EQ(study.exitCode, 0) << study.err;
        Bytes expected = c.expected;
        // Save keeps a one-block EDID at its 128 bytes and fills others up to 256.
        expected.resize(expected.size() == 128 ? 128 : 256, 0x00);
        EXPECT_EQ(readFileBytes(folder / "study.bin"), expected);
    }
}

TEST_F(Cv1EdidTransfer, DeviceFailuresEndWithTheirMessageAndExitOne) {
    struct Case {
        std::string arguments;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {bridge("emulator,edid-timeout=1:2:3") + " edid set Default", {"Edid Err!!!"}},
        {bridge("emulator,edid-never-ready") + " edid set Default", {"usb fail!!!", "Edid Err!!!"}},
        {bridge("emulator,no-sink1") + " edid study", {"Edid read error!!!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        std::size_t at = 0;
        for (const std::string& message : c.messages) {
            at = result.err.find(message, at);
            EXPECT_NE(at, std::string::npos) << message << " missing or out of order in\n" << result.err;
        }
        EXPECT_FALSE(contains(result.err, "EDID OK"));
    }
}

// A write that broke off after pages went out says what the converter holds
// now, as read back, and an export afterwards shows just that.
TEST_F(Cv1EdidTransfer, AFailedWriteSaysWhatTheConverterHoldsNow) {
    struct Case {
        std::string model;
        std::string fault;
        std::string says;
        bool keptOld;  // the export afterwards gives the first EDID back
        std::string exportWarning;  // empty: none
    };
    const Case cases[] = {
        {"emulator", "edid-lost=1:2", "Read back, the converter now holds part of the new EDID", false,
         "fails its check: checksum wrong in block 0"},
        {"emulator", "edid-timeout=1:5:7", "Read back, the converter holds the EDID it had, unchanged.", true, ""},
        {"split", "busy=5000", "Read back, the converter now holds no EDID: all 256 bytes read FF", false,
         "holds no EDID: all 256 bytes read FF"},
        {"split", "flip=0x3FC40:5", "Read back, the converter now holds part of the new EDID", false,
         "fails its check: checksum wrong in block 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + "," + c.fault);
        std::filesystem::remove(folder / "flash.bin");
        ASSERT_EQ(cv1(bridge(c.model) + " edid set 1920x1080@60").exitCode, 0);
        ASSERT_EQ(cv1(bridge(c.model) + " edid export -o " + file("first.bin")).exitCode, 0);

        const CommandResult failed = cv1(bridge(c.model + "," + c.fault) + " edid set 2560x1440@60");
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_TRUE(contains(failed.err, "Edid Err!!!\ncv1: ")) << failed.err;
        EXPECT_TRUE(contains(failed.err, c.says)) << failed.err;
        EXPECT_FALSE(contains(failed.err, "keeps the EDID it had")) << failed.err;

        // The flipped bit is the converter's own: it stays for the export.
        const std::string exportWords = c.fault.rfind("flip", 0) == 0 ? c.model + "," + c.fault : c.model;
        const CommandResult exported = cv1(bridge(exportWords) + " edid export -o " + file("after.bin"));
        EXPECT_EQ(exported.exitCode, 0) << exported.err;
        EXPECT_EQ(readFileBytes(folder / "after.bin") == readFileBytes(folder / "first.bin"), c.keptOld);
        EXPECT_EQ(contains(exported.err, "cv1: warning: "), !c.exportWarning.empty()) << exported.err;
        if (!c.exportWarning.empty()) {
            EXPECT_TRUE(contains(exported.err, c.exportWarning)) << exported.err;
        }
    }
    // A converter that held no EDID is not said to keep "the EDID it had".
    std::filesystem::remove(folder / "flash.bin");
    const CommandResult first = cv1(bridge("emulator,edid-timeout=1:5:7") + " edid set 2560x1440@60");
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_TRUE(contains(first.err, "cv1: The EDID was not written. Read back, the converter holds no EDID, as before "
                                    "the write: all 256 bytes read FF (an erased EDID area)."))
        << first.err;
}

// Export reads faithfully whatever the area holds and ends with 0, but says
// when that is no EDID.
TEST_F(Cv1EdidTransfer, ExportOfAConverterWithoutAnEdidWarnsAndStillGivesTheBytes) {
    const CommandResult exported = cv1(bridge("emulator") + " edid export");
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_TRUE(contains(exported.out, "FF FF FF FF")) << exported.out;
    EXPECT_TRUE(contains(exported.err, "cv1: warning: The converter holds no EDID: all 256 bytes read FF (an erased "
                                       "EDID area). The bytes are given as read; set or write an EDID to store one.\n"))
        << exported.err;

    // On a line each converter's record says it.
    const CommandResult line =
        cv1(bridge("emulator") + " --bridge sim:split edid export -o " + file("line.txt"));
    EXPECT_EQ(line.exitCode, 0) << line.err;
    std::istringstream rows(line.out);
    int warned = 0;
    for (std::string row; std::getline(rows, row);)
        if (row.find(" ok ") != std::string::npos && contains(row, "The converter holds no EDID: all 256 bytes read FF"))
            ++warned;
    EXPECT_EQ(warned, 2) << line.out;
}

// cv1 has no Reset button and no indicator: it names its own commands, on
// one converter and on a line alike.
TEST_F(Cv1EdidTransfer, AStudyOfSilentFirmwareSendsTheOperatorToCv1ResetAndStatus) {
    for (const std::string& arguments :
         {bridge("emulator,edid-never-ready") + " edid study",
          bridge("emulator,edid-never-ready") + " --bridge sim:split edid study -o " + file("study.txt"),
          bridge("emulator,edid-never-ready") + " edid info --monitor"}) {
        SCOPED_TRACE(arguments);
        const CommandResult result = cv1(arguments);
        EXPECT_EQ(result.exitCode, 1);
        const std::string said = result.err + result.out;
        EXPECT_TRUE(contains(said, "firmware answered none of the requests")) << said;
        EXPECT_TRUE(contains(said, "cv1 reset")) << said;
        EXPECT_TRUE(contains(said, "cv1 status")) << said;
        EXPECT_FALSE(contains(said, "Press Reset")) << said;
        EXPECT_FALSE(contains(said, "Connected 2")) << said;
    }
}

// What to do next after a transfer is said with cv1's own commands, never
// with the window's Reset button or its indicator: each failure's last line
// whole.
TEST_F(Cv1EdidTransfer, SaysWhatToDoNextWithItsOwnCommands) {
    const std::string refusedReset =
        "cv1: The EDID was written, but the bridge refused to drive the reset line, so the converter has not taken "
        "it yet. Check the USB connection, then reset the converter with cv1 reset.";
    putFile(folder / "monitor.txt", edid::ShowEdidText(sim::DefaultMonitorEdid(0), false));
    struct Case {
        std::string arguments;
        std::string lastLine;
    };
    const Case cases[] = {
        {bridge("split,pins-refused") + " edid set Default", refusedReset},
        {bridge("emulator,pins-refused") + " edid set Default", refusedReset},
        {bridge("emulator,pins-refused") + " edid write " + file("monitor.txt"), refusedReset},
        // Only a "DP Split" is reset after its EDID is read back.
        {bridge("split,pins-refused") + " edid export",
         "cv1: The EDID was read back, but the bridge refused to drive the reset line, so the converter has not "
         "restarted. Check the USB connection, reset the converter with cv1 reset, then export again."},
        {bridge("emulator,edid-never-ready") + " edid study",
         "cv1: The converter's firmware answered none of the requests for the monitor's EDID, so nothing was "
         "loaded. Reset the converter with cv1 reset, check with cv1 status that its firmware version shows again, "
         "and try again."},
        // Forced the other model's way: its own model is chosen by leaving --model out, not with MODEL.
        {bridge("split") + " edid set Default --model emulator --force",
         "cv1: The EDID was not written: none of it was sent, so the converter keeps the EDID it had. The converter "
         "reports itself as a DP Split, which does not take an EDID written the DP Emulator way; write it the DP "
         "Split way (cv1 without --model)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        ASSERT_TRUE(result.err.ends_with("\n")) << result.err;
        const std::string err = result.err.substr(0, result.err.size() - 1);
        EXPECT_EQ(err.substr(err.rfind('\n') + 1), c.lastLine) << result.err;
    }
}

// Into a log the progress is a line per step, as the firmware update's is: a
// line when its text changes and at every tenth of the way, never a bar
// redrawn in place.
TEST_F(Cv1EdidTransfer, ProgressIntoALogIsALinePerStep) {
    struct Case {
        std::string arguments;
        std::vector<std::string> lines;  // the progress lines, in order
    };
    const Case cases[] = {
        {bridge("emulator") + " edid set Default",
         {"EDID update in progress 6%", "EDID update in progress 12%", "EDID update in progress 24%",
          "EDID update in progress 30%", "EDID update in progress 42%", "EDID update in progress 54%",
          "EDID update in progress 60%", "EDID update in progress 72%", "EDID update in progress 84%",
          "EDID update in progress 90%", "EDID switching progress 97%", "EDID switching in progress 98%",
          "EDID switching in progress 100%"}},
        {bridge("split") + " edid study --out 2",
         {"EDID read start 1%", "EDID read in progress 12%", "EDID read in progress 25%", "EDID read in progress 37%",
          "EDID read in progress 50%", "EDID read in progress 62%", "EDID read in progress 75%",
          "EDID read in progress 87%", "EDID read in progress 100%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_FALSE(contains(result.err, "\r")) << result.err;
        EXPECT_FALSE(contains(result.err, "[#")) << result.err;
        std::vector<std::string> progress;
        std::istringstream lines(result.err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("EDID ", 0) == 0 && line.back() == '%') progress.push_back(line);
        EXPECT_EQ(progress, c.lines);
    }
}

TEST_F(Cv1EdidTransfer, RefusesFilesItCannotWriteBeforeTouchingTheConverter) {
    putFile(folder / "empty.txt", "");
    putFile(folder / "junk.txt", "00 FF zz");
    putFile(folder / "two.txt", "00 FF");
    putFile(folder / "short.txt", edid::ShowEdidText(Bytes(200, 0x00), false));
    putFile(folder / "long.txt", edid::ShowEdidText(Bytes(528, 0x00), false));
    for (const char* name : {"missing.txt", "empty.txt", "junk.txt", "two.txt", "short.txt", "long.txt"}) {
        SCOPED_TRACE(name);
        const CommandResult result = cv1(bridge("emulator") + " edid write " + file(name));
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_FALSE(result.err.empty());
        EXPECT_FALSE(contains(result.err, "EDID update in progress"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "flash.bin"));
}

TEST_F(Cv1EdidTransfer, RefusesMoreThanTwoBlocksForASplitOnceItIsKnown) {
    putFile(folder / "three.txt", edid::ShowEdidText(Bytes(384, 0x00), false));
    for (const std::string& arguments :
         std::vector<std::string>{bridge("split") + " edid write ",
                                  bridge("emulator") + " edid write --model split --force "}) {
        SCOPED_TRACE(arguments);
        const CommandResult result = cv1(arguments + file("three.txt"));
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_TRUE(contains(result.err, "holds 384 bytes")) << result.err;
        EXPECT_TRUE(contains(result.err, "keeps 256 bytes (two blocks)")) << result.err;
        EXPECT_FALSE(contains(result.err, "EDID update in progress"));
    }
}

TEST_F(Cv1EdidTransfer, SavingABinaryFileCountsItsBytesAndSaysWhatWasCutOrFilled) {
    // Four blocks in the converter: byte 126 announces three extensions.
    Bytes fourBlocks = sim::DefaultMonitorEdid(0);
    fourBlocks.resize(512, 0x5A);
    fourBlocks[126] = 3;
    putFile(folder / "four.bin", std::string(fourBlocks.begin(), fourBlocks.end()));
    ASSERT_EQ(cv1(bridge("emulator") + " edid write " + file("four.bin")).exitCode, 0);
    struct Case {
        std::string arguments;
        std::string note;  // empty: none
        std::string wrote;
    };
    const Case cases[] = {
        // One block is saved as its 128 bytes: nothing filled up, nothing to note.
        {bridge("split") + " edid study --out 2 -o " + file("out2.bin"), "",
         "Wrote 128 bytes to " + (folder / "out2.bin").string()},
        {bridge("emulator") + " edid export -o " + file("four-back.bin"),
         "cv1: note: a binary EDID file holds 256 bytes; bytes 256 to 511 of the converter's EDID were left out",
         "Wrote 256 bytes to " + (folder / "four-back.bin").string()},
        {bridge("split") + " edid study --out 1 -o " + file("out1.bin"), "",
         "Wrote 256 bytes to " + (folder / "out1.bin").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.wrote + "\n");
        EXPECT_EQ(contains(result.err, "cv1: note:"), !c.note.empty()) << result.err;
        if (!c.note.empty()) {
            EXPECT_TRUE(contains(result.err, c.note)) << result.err;
        }
    }
}

// A --model the converter does not report is refused as the firmware update
// refuses it, before anything is sent; --force sends it the chosen model's
// way, and only a read-back where the converter's own model keeps its EDID
// could say "EDID OK", so the write fails and says why.
TEST_F(Cv1EdidTransfer, AModelTheConverterDoesNotReportIsRefusedUnlessForced) {
    putFile(folder / "monitor.txt", edid::ShowEdidText(sim::DefaultMonitorEdid(0), false));
    struct Case {
        std::string kind;  // sim or usb-sim
        std::string model, other;
        std::string otherName, modelName;
    };
    const Case cases[] = {
        {"sim", "emulator", "split", "DP Split", "DP Emulator"},
        {"usb-sim", "emulator", "split", "DP Split", "DP Emulator"},
        {"sim", "split", "emulator", "DP Emulator", "DP Split"},
        {"usb-sim", "split", "emulator", "DP Emulator", "DP Split"},
    };
    for (const Case& c : cases) {
        const std::string on =
            "--bridge " + quoted(c.kind + ":" + c.model + ",flash=" + (folder / "flash.bin").string());
        ASSERT_EQ(cv1(on + " edid set Default").exitCode, 0);
        const std::string before = cv1(on + " edid export").out;
        const std::vector<std::string> commands = {"edid set 3840x2160@60", "edid write " + file("monitor.txt")};
        for (const std::string& command : commands) {
            SCOPED_TRACE(c.kind + ":" + c.model + " " + command);
            const CommandResult refused = cv1(on + " " + command + " --model " + c.other);
            EXPECT_EQ(refused.exitCode, 2) << refused.err;
            EXPECT_TRUE(contains(refused.err, "cv1: the converter reports itself as " + c.modelName + ", but --model " +
                                                  c.other + " asks for the " + c.otherName +
                                                  "'s EDID write; nothing was sent (add --force"))
                << refused.err;
            EXPECT_FALSE(contains(refused.err, "EDID update in progress")) << refused.err;

            const CommandResult forced = cv1(on + " " + command + " --model " + c.other + " --force");
            EXPECT_EQ(forced.exitCode, 1) << forced.err;
            EXPECT_FALSE(contains(forced.err, "EDID OK")) << forced.err;
            EXPECT_TRUE(contains(forced.err, "Edid Err!!!")) << forced.err;
            EXPECT_TRUE(contains(forced.err, "The converter reports itself as a " + c.modelName +
                                                 ", which does not take an EDID written the " + c.otherName + " way"))
                << forced.err;
            EXPECT_EQ(cv1(on + " edid export").out, before);

            const CommandResult agreeing = cv1(on + " " + command + " --model " + c.model);
            EXPECT_EQ(agreeing.exitCode, 0) << agreeing.err;
            EXPECT_TRUE(contains(agreeing.err, "EDID OK")) << agreeing.err;
            ASSERT_EQ(cv1(on + " edid set Default").exitCode, 0);
        }
        std::filesystem::remove(folder / "flash.bin");
    }
}

// A one-block EDID goes in as one block and comes back as one: the export's
// file holds its 128 bytes, and the report finds nothing after them.
TEST_F(Cv1EdidTransfer, AOneBlockEdidComesBackAsOneBlock) {
    const Bytes block = sim::DefaultMonitorEdid(1);
    ASSERT_EQ(block.size(), 128u);
    putFile(folder / "one.bin", std::string(block.begin(), block.end()));
    for (const char* model : {"emulator", "split"}) {
        SCOPED_TRACE(model);
        const CommandResult write = cv1(bridge(model) + " edid write " + file("one.bin"));
        ASSERT_EQ(write.exitCode, 0) << write.err;
        EXPECT_TRUE(contains(write.err, "EDID OK")) << write.err;
        ASSERT_EQ(cv1(bridge(model) + " edid export -o " + file("back.bin")).exitCode, 0);
        EXPECT_EQ(readFileBytes(folder / "back.bin"), block);
        const CommandResult info = cv1("edid info " + file("back.bin"));
        EXPECT_FALSE(contains(info.out, "follow")) << info.out;
        std::filesystem::remove(folder / "flash.bin");
    }
}

TEST_F(Cv1EdidTransfer, AWriteWhoseResetIsRefusedSaysTheEdidIsNotInUseYet) {
    putFile(folder / "monitor.txt", edid::ShowEdidText(sim::DefaultMonitorEdid(0), false));
    for (const std::string& command : std::vector<std::string>{"edid set Default", "edid write " + file("monitor.txt")}) {
        SCOPED_TRACE(command);
        const CommandResult result = cv1(bridge("emulator,pins-refused") + " " + command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(contains(result.err, "cv1: The EDID was written, but the bridge refused")) << result.err;
        EXPECT_FALSE(contains(result.err, "not written")) << result.err;
        EXPECT_FALSE(contains(result.err, "EDID OK")) << result.err;
    }
}

// A script's "default" is the list's "Default"; a word that is no entry in
// any case is still refused.
TEST_F(Cv1EdidTransfer, AListEntryIsFoundWhateverItsCase) {
    for (const char* typed : {"default", "DEFAULT", "1920X1080@60"}) {
        SCOPED_TRACE(typed);
        const CommandResult set = cv1(bridge("emulator") + " edid set " + typed);
        EXPECT_EQ(set.exitCode, 0) << set.err;
        EXPECT_TRUE(contains(set.err, "EDID OK")) << set.err;
    }
    const CommandResult unknown = cv1(bridge("emulator") + " edid set defaults");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(contains(unknown.err, "is not an entry of the EDID list")) << unknown.err;
}

// A "DP Emulator" has one output: a study of the second is refused, not
// answered with the first's monitor; alone and on a line.
TEST_F(Cv1EdidTransfer, TheSecondOutputOfAnEmulatorIsRefused) {
    for (const std::string& command :
         {bridge("emulator") + " edid study --out 2 -o " + file("study.bin"),
          bridge("split") + " edid study --out 2 --model emulator -o " + file("study.bin"),
          bridge("emulator") + " edid info --monitor --out 2"}) {
        SCOPED_TRACE(command);
        const CommandResult result = cv1(command);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(contains(result.err, "DP Emulator has one output")) << result.err;
        EXPECT_FALSE(contains(result.err, "EDID read in progress")) << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "study.bin"));
    }
    const CommandResult line = cv1("--bridge sim:split --bridge sim:emulator edid study --out 2 -o " + file("s.bin"));
    EXPECT_EQ(line.exitCode, 2);
    EXPECT_TRUE(contains(line.out, "DP Emulator has one output")) << line.out;
    EXPECT_TRUE(std::filesystem::exists(folder / "s-sim_split.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder / "s-sim_emulator.bin"));
}

TEST(Cv1Reset, SaysSoWhenTheBridgeRefusesThePinChange) {
    const CommandResult result = cv1("--bridge sim:emulator,pins-refused reset");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(contains(result.out, "Reset pulse sent")) << result.out;
    EXPECT_TRUE(contains(result.err, "refused to drive the reset line")) << result.err;
}

}  // namespace
}  // namespace cv1::test
