// cv1 firmware: images, updates through the simulator compared byte for byte,
// the fault cases, bad input refused before the converter hears anything, and
// the flash backup.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "file_contents.h"
#include "hex_writer.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stand_in_flash.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class Cv1Firmware : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string sim(const std::string& words) const { return "--bridge " + quoted("sim:" + words + ",flash=" + flash); }
    bool flashUntouched() const {
        if (!fs::exists(flash)) return true;
        return holdsOnlyStandInFirmware(readFileBytes(flash));
    }

    ScratchFolder folder;
    std::string flash = (folder / "flash.bin").string();
    // 0x8000 bytes in two halves, the upper half first, LF line ends: larger
    // than the 51,200 bytes an update needs.
    Bytes data = patternBytes(0x8000, 21);
    std::string hex = HexWriter("\n")
                          .block(0x14000, {data.begin() + 0x4000, data.end()}, 32)
                          .block(0x10000, {data.begin(), data.begin() + 0x4000}, 32)
                          .end()
                          .text();
    // The same data as a "DP Split" file its converter starts: the code bank
    // below it erased and closed at 0xFFFF by its CRC-8, 0x66.
    std::string splitHex = HexWriter("\n")
                               .block(0x14000, {data.begin() + 0x4000, data.end()}, 32)
                               .block(0x10000, {data.begin(), data.begin() + 0x4000}, 32)
                               .linear(0)
                               .data(0xFFFF, {0x66})
                               .end()
                               .text();
};

TEST_F(Cv1Firmware, ImageWritesBothForms) {
    const std::string input = write("fw.hex", hex);
    const std::string splitImage = (folder / "split.bin").string();
    CommandResult result = cv1("firmware image " + quoted(input) + " --model split -o " + quoted(splitImage));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "DP Split image: 98304 bytes\n");
    Bytes expected(0x18000, 0xFF);
    std::copy(data.begin(), data.end(), expected.begin() + 0x10000);
    EXPECT_EQ(readFileBytes(splitImage), expected);

    const std::string emulatorImage = (folder / "emulator.bin").string();
    result = cv1("firmware image " + quoted(input) + " --model emulator -o " + quoted(emulatorImage));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bytes image = readFileBytes(emulatorImage);
    ASSERT_EQ(image.size(), 0x10000u);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x4000, data.begin() + 0x4000));
    EXPECT_EQ(image[0xFFE0], data[0x3FFF]);
    char crc[8];
    std::snprintf(crc, sizeof crc, "0x%02X", image.back());
    EXPECT_EQ(result.err, std::string("DP Emulator image: 65536 bytes, CRC-8 ") + crc + "\n");
}

TEST_F(Cv1Firmware, UpdatesBothModelsAndTheFlashHoldsTheImage) {
    for (const char* model : {"split", "emulator"}) {
        SCOPED_TRACE(model);
        const std::string input = write("fw.hex", std::string(model) == "split" ? splitHex : hex);
        fs::remove(flash);
        const std::string image = (folder / "image.bin").string();
        ASSERT_EQ(cv1("firmware image " + quoted(input) + " --model " + model + " -o " + quoted(image)).exitCode, 0);

        const CommandResult result = cv1(sim(model) + " firmware update " + quoted(input) + " --yes");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "Upgrade completed.\n");
        EXPECT_NE(result.err.find("Upgrade by 100%"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Verifying 100%"), std::string::npos) << result.err;

        const Bytes expected = readFileBytes(image);
        const Bytes flashed = readFileBytes(flash);
        ASSERT_EQ(flashed.size(), 0x80000u);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), flashed.begin()));
        EXPECT_TRUE(std::all_of(flashed.begin() + static_cast<std::ptrdiff_t>(expected.size()), flashed.begin() + 0x40000,
                                [](auto b) { return b == 0xFF; }));

        // The backup reads back what was programmed, as long as the model's area.
        const std::string backup = (folder / "backup.bin").string();
        ASSERT_EQ(cv1(sim(model) + " firmware read -o " + quoted(backup)).exitCode, 0);
        const Bytes saved = readFileBytes(backup);
        EXPECT_EQ(saved.size(), std::string(model) == "split" ? 0x40000u : 0x10000u);
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), flashed.begin()));
    }
}

// Each fault ends in "Upgrade failed！！！" with why beside it, over the
// in-process simulator and the USB bridge alike. Once the bridge has told of
// its removal, the update calls it no more: the only call the trace shows
// after the removal is the one under way when it came.
TEST_F(Cv1Firmware, DeviceFaultsEndInFailureWithTheirReason) {
    const std::string input = write("fw.hex", hex);
    const std::string trace = (folder / "trace.txt").string();
    struct Case {
        const char* words;
        const char* reason;
    };
    const Case cases[] = {
        {"emulator,flip=0x2000:3", "The firmware read back from the converter's flash differs from the file's image"},
        {"emulator,unplug-after=20", "The bridge went away while the converter's flash was being erased"},
        {"emulator,unplug-after=3000", "The bridge went away during programming at 1"},
        {"emulator,unplug-after=40000", "The bridge went away while the firmware was read back at "},
        {"emulator,power-cut-after=3000", "The converter stopped answering during programming at "},
        {"emulator,busy=1000000", "still busy 500 ms after an erase began"},
        {"split,flip=0x17FFF:7", "differs from the file's image"},
        {"split,unplug-after=40", "The bridge went away while the converter's flash was being erased"},
        {"split,unplug-after=1400", "The bridge went away during programming at "},
        {"split,power-cut-after=1400", "The converter stopped answering during programming at "},
        {"split,busy=1000000", "still busy 2.65 s after an erase began, so nothing was programmed"},
    };
    for (const char* kind : {"sim:", "usb-sim:"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + c.words);
            fs::remove(flash);  // a converter that runs its firmware, not the one the case before left
            const CommandResult result = cv1("--bridge " + quoted(kind + std::string(c.words) + ",flash=" + flash) +
                                             " --trace " + quoted(trace) + " firmware update " + quoted(input) + " --yes");
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.out.empty()) << result.out;
            const std::string last = result.err.substr(result.err.rfind("cv1: "));
            EXPECT_TRUE(last.starts_with("cv1: Upgrade failed！！！ ")) << result.err;
            EXPECT_NE(last.find(c.reason), std::string::npos) << result.err;
            EXPECT_TRUE(last.ends_with(".\n")) << result.err;

            std::string calls = readFile(trace);
            // The trace is a text file: lines end in CR LF on Windows.
            std::erase(calls, '\r');
            const auto removal = calls.find("notify event=0\n");
            ASSERT_EQ(removal == std::string::npos, std::string(c.words).find("unplug") == std::string::npos) << calls;
            if (removal == std::string::npos) continue;
            std::size_t callsAfter = 0;
            for (auto at = calls.find("CH341", removal); at != std::string::npos; at = calls.find("CH341", at + 1)) ++callsAfter;
            EXPECT_LE(callsAfter, 1u) << calls.substr(removal);
        }
    }
}

TEST_F(Cv1Firmware, BadInputIsRefusedBeforeTheConverterHearsAnything) {
    const std::string good = hex.substr(0, hex.size() - 12);  // without the end record
    struct Case {
        const char* name;
        std::string file;
        const char* model;
        const char* message;
    };
    fs::create_directory(folder / "folder.hex");
    const Case cases[] = {
        {"checksum", write("sum.hex", good + ":0100000041BF\n"), "emulator", "line 1027: the checksum is 0xBF, should be 0xBE"},
        {"binary", write("bin.hex", std::string(60'000, '\x01')), "emulator", "line 1: this is not an Intel HEX record"},
        {"empty", write("empty.hex", ""), "emulator", "File error! (the file holds no Intel HEX records"},
        {"small", write("small.hex", HexWriter().data(0, {1, 2, 3}).end().text()), "emulator",
         "File error! (the file holds 32 bytes; a converter firmware file holds more than 51200)"},
        // Cut short below the smallest firmware: the line where it ends, as
        // for a larger cut copy.
        {"small cut copy", write("small-cut.hex", good.substr(0, good.find(':', 3000))), "split",
         "File error! (line 41: the file ends after this line without its end-of-file record"},
        {"huge", write("huge.hex", std::string(2'000'000, ':')), "emulator", "at most 1024000"},
        {"folder", (folder / "folder.hex").string(), "emulator",
         "File could not be opend 5 (Is a directory; choose the firmware file in that folder)"},
        {"missing", (folder / "gone.hex").string(), "emulator", "File could not be opend 2 (No such file or directory)"},
        {"beyond erased area", write("far.hex", good + HexWriter("\n").linear(4).data(0, {1}).end().text()), "split",
         "line 1028: the data ends at 0x40001"},
        {"segment", write("seg.hex", good + HexWriter("\n").record(2, 0, {0x10, 0}).end().text()), "split",
         "line 1027: extended segment addresses"},
        {"too much for the emulator", write("much.hex", HexWriter("\n").block(0, Bytes(0x10001, 0), 250).end().text()),
         "emulator", "the data records hold 65537 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result =
            cv1(sim(c.model) + " firmware update " + quoted(c.file) + " --model " + c.model + " --yes");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(flashUntouched());
    }
}

// A copy that stopped half way ends at a line boundary, every record in it
// good: both commands refuse it for its missing end-of-file record.
TEST_F(Cv1Firmware, AFileCutShortIsRefused) {
    const std::string cut = write("cut.hex", hex.substr(0, hex.rfind(":00000001FF")));
    const std::string image = (folder / "image.bin").string();
    for (const std::string& command : {"firmware image " + quoted(cut) + " --model split -o " + quoted(image),
                                      sim("split") + " firmware update " + quoted(cut) + " --yes"}) {
        SCOPED_TRACE(command);
        const CommandResult result = cv1(command);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(": line 1026: the file ends after this line without its end-of-file record"),
                  std::string::npos)
            << result.err;
    }
    EXPECT_FALSE(fs::exists(image));
    EXPECT_TRUE(flashUntouched());
}

// The erase reports nothing until it has ended (up to 21 s on a slow "DP
// Split" flash): its line shows as it starts. Here it never ends, and no page
// follows.
TEST_F(Cv1Firmware, TheEraseIsShownAsItStarts) {
    const CommandResult result = cv1(sim("split,busy=1000000") + " firmware update " + quoted(write("fw.hex", hex)) + " --yes");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "Upgrade by 0%\ncv1: Upgrade failed！！！ The converter's flash was still busy 2.65 s after an erase "
              "began, so nothing was programmed and its firmware may be partly erased. Power the converter off and "
              "on, then update it again.\n");
}

// A converter that reports the other model would get an image it cannot run.
TEST_F(Cv1Firmware, AModelOtherThanTheReportedOneIsRefusedUnlessForced) {
    const std::string input = write("fw.hex", hex);
    for (const auto& [reported, asked, reportedName, askedName] :
         {std::tuple{"split", "emulator", "DP Split", "DP Emulator"}, std::tuple{"emulator", "split", "DP Emulator", "DP Split"}}) {
        SCOPED_TRACE(reported);
        const CommandResult result = cv1(sim(reported) + " firmware update " + quoted(input) + " --model " + asked + " --yes");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(std::string("reports itself as ") + reportedName), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(std::string("the ") + askedName + " image"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("--force"), std::string::npos) << result.err;
        EXPECT_TRUE(flashUntouched());
    }

    // The operator insists: the named model's image is programmed, and the
    // converter restarted on it shows whether it takes it: this one goes on
    // as a "DP Split".
    const std::string image = (folder / "image.bin").string();
    ASSERT_EQ(cv1("firmware image " + quoted(input) + " --model emulator -o " + quoted(image)).exitCode, 0);
    const CommandResult forced = cv1(sim("split") + " firmware update " + quoted(input) + " --model emulator --yes --force");
    EXPECT_EQ(forced.exitCode, 1) << forced.err;
    // What to do next is said with cv1's options, not the window's Load and MODEL.
    EXPECT_TRUE(forced.err.ends_with(
        "cv1: Upgrade failed！！！ The firmware was written and verified, but the converter does not start this image "
        "as a DP Emulator: restarted, it reports itself as a DP Split. Update it again from its own firmware file, "
        "without --model or with --model split.\n"))
        << forced.err;
    const Bytes expected = readFileBytes(image);
    const Bytes flashed = readFileBytes(flash);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), flashed.begin()));
}

TEST_F(Cv1Firmware, WithoutATerminalTheQuestionNeedsYes) {
    const std::string input = write("fw.hex", hex);
    const CommandResult result = cv1(sim("emulator") + " firmware update " + quoted(input));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("add --yes"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(flash));
}

#ifndef _WIN32
// The question needs a terminal; `script` gives the command one and types
// the operator's answer into it. A "no" is the operator's choice, not a
// device failure: its own exit code, alone and for a line, and nothing sent.
TEST_F(Cv1Firmware, DecliningTheQuestionEndsWithItsOwnCode) {
    const std::string input = write("fw.hex", hex);
    const std::string answer = write("no.txt", "n\n");
    const std::string second = (folder / "flash2.bin").string();
    for (const std::string& bridges :
         {sim("emulator"), sim("emulator") + " --bridge " + quoted("sim:split,flash=" + second)}) {
        SCOPED_TRACE(bridges);
        const std::string command = quoted(CV1_EXECUTABLE) + " " + bridges + " firmware update " + quoted(input);
        const CommandResult result = runCommand("script -qec " + quoted(command) + " /dev/null", answer);
        EXPECT_EQ(result.exitCode, 3) << result.out;
        EXPECT_NE(result.out.find("the update was not confirmed; nothing was sent"), std::string::npos) << result.out;
        EXPECT_TRUE(flashUntouched());
        EXPECT_FALSE(fs::exists(second));
    }
}
#endif

TEST_F(Cv1Firmware, ReadTakesALengthAndRefusesANonsenseOne) {
    const std::string backup = (folder / "backup.bin").string();
    ASSERT_EQ(cv1(sim("split") + " firmware read -o " + quoted(backup) + " --length 0x64").exitCode, 0);
    EXPECT_EQ(readFileBytes(backup), Bytes(100, 0xFF));
    for (const char* length : {"0", "12k", "0x1000001"}) {
        const CommandResult result = cv1(sim("split") + " firmware read -o " + quoted(backup) + " --length " + length);
        EXPECT_EQ(result.exitCode, 2) << length;
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
    }
}

}  // namespace
}  // namespace cv1::test
