/*
 * Runs the edid commands of the cv1 program as a user would type them and judges them by exit
 * code, printed text and the bytes of the files they leave. Input comes from an earlier generate
 * or convert in the same test, or is written byte by byte where a damaged or odd file is needed.
 * Commands get a file's name through path(), which quotes it, while the tests reach the same file
 * through dir_. Steps that produce a file are asserted before the file is read, since a later
 * comparison means nothing without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "edid/edid_preset_names.h"
#include "edid/edid_templates.h"
#include "file_contents.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "worked_examples.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given on any platform. The stream is a temporary, so the file is
// flushed and closed when the statement ends and a command started next sees it whole. An empty
// vector still creates the file, with length 0.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The test framework constructs a new fixture for each test, so files are shared between the steps
// of one test but not between tests.
class Cv1Edid : public ::testing::Test {
protected:
    // For command lines only: the result carries quotes, so file system calls and expected
    // messages must use dir_ / name instead. The file need not exist.
    std::string path(const std::string& name) const { return quoted((dir_ / name).string()); }

    ScratchFolder folder;
    // Bound to what folder returns while the fixture is constructed, so folder has to stay
    // declared above it.
    const fs::path& dir_ = folder.path();
};

TEST_F(Cv1Edid, PresetsInTheOperatorsOrder) {
    const CommandResult result = cv1("edid presets");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string expected;
    // The program must print the names unchanged, one to a line, including a leading blank where a
    // name has one.
    for (const std::string& name : edid::SortedEdidPresetNames()) expected += name + "\n";
    EXPECT_EQ(result.out, expected);
    // Pins the first entry as a literal, independent of the function that built the expected list:
    // one blank, eleven characters of name and the newline make 13.
    EXPECT_EQ(result.out.substr(0, 13), " 1280x720@60\n");
}

TEST_F(Cv1Edid, GenerateReproducesTheWorkedExamples) {
    for (const WorkedExample& example : WorkedExamples()) {
        SCOPED_TRACE(example.choice);
        // Model and down are always spelled out, so the examples do not depend on the defaults,
        // which have a test of their own. The choice is quoted because a list name can begin with
        // a blank.
        const std::string arguments = "edid generate " + quoted(example.choice) + " --model " +
                                      (example.model == Model::Split ? "split" : "emulator") +
                                      (example.down ? " --down" : " --no-down") + " -o " + path("out.bin");
        const CommandResult result = cv1(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::uint8_t> image = readFileBytes(dir_ / "out.bin");
        // Must stop the test on a wrong size: the comparisons below index into the image without a
        // bounds check of their own.
        ASSERT_EQ(image.size(), 256u);
        // An example covers a stretch of the image, not all of it: its bytes are compared from its
        // offset on, and its checksums are looked up separately by their position in the whole
        // image.
        EXPECT_TRUE(std::equal(example.bytes.begin(), example.bytes.end(), image.begin() + example.offset));
        for (auto [at, value] : example.checksums) EXPECT_EQ(image[at], value) << "byte " << at;
    }
}

TEST_F(Cv1Edid, GenerateDefaultsToEmulatorWithDown) {
    ASSERT_EQ(cv1("edid generate 1920x1080@60 -o " + path("implicit.bin")).exitCode, 0);
    ASSERT_EQ(cv1("edid generate 1920x1080@60 --model emulator --down -o " + path("explicit.bin")).exitCode, 0);
    EXPECT_EQ(readFileBytes(dir_ / "implicit.bin"), readFileBytes(dir_ / "explicit.bin"));
    // Width, height and refresh rate typed as numbers must give the same bytes as the list entry
    // of that mode.
    ASSERT_EQ(cv1("edid generate --custom 1920 1080 60 -o " + path("custom.bin")).exitCode, 0);
    EXPECT_EQ(readFileBytes(dir_ / "custom.bin"), readFileBytes(dir_ / "explicit.bin"));
    // The list's " 1280x720@60" can be typed without its blank.
    ASSERT_EQ(cv1("edid generate 1280x720@60 -o " + path("a.bin")).exitCode, 0);
    // The quotes keep the leading blank in the argument; without them this would repeat the
    // command above.
    ASSERT_EQ(cv1("edid generate " + quoted(" 1280x720@60") + " -o " + path("b.bin")).exitCode, 0);
    EXPECT_EQ(readFileBytes(dir_ / "a.bin"), readFileBytes(dir_ / "b.bin"));
}

TEST_F(Cv1Edid, DecodeJsonGivesTheStoredValues) {
    writeBytes(dir_ / "template.bin", {edid::EdidTemplate.begin(), edid::EdidTemplate.end()});
    ASSERT_EQ(cv1("edid generate 7680x4320@30 -o " + path("7680.txt")).exitCode, 0);
    // The values are those stored, not those shown to a user. With extension tag 2 the active
    // width is stored as it is, 3840; with tag 0x70 it is stored less one, so 7680 appears as
    // 7679. Totals are the sums of the stored parts: 3840 + 560 = 4400, and 7679 + 159 = 7838. A
    // "valid" of 0 is the code for a good check.
    const struct {
        const char* file;
        nlohmann::json expected;
    } cases[] = {
        {"template.bin",
         {{"PixelClock", 59400}, {"Refresh", 60},      {"HTotal", 4400},      {"HActive", 3840},
          {"HBlank", 560},       {"HFront", 176},      {"HSync", 88},         {"VTotal", 2250},
          {"VActive", 2160},     {"VBlank", 90},       {"VFront", 8},         {"VSync", 10},
          {"VersionIndex", 1},   {"ColorDepthIndex", 7}, {"InterfaceIndex", 6}, {"ColorFormatIndex", 3},
          {"Srgb", 1},           {"ExtensionTag", 2},  {"Name", "DisplayPort4K"}, {"valid", 0},
          {"check", "good"}}},
        {"7680.txt",
         {{"PixelClock", 104499}, {"Refresh", 30},     {"HTotal", 7838},      {"HActive", 7679},
          {"HBlank", 159},        {"HFront", 47},      {"HSync", 31},         {"VTotal", 4441},
          {"VActive", 4319},      {"VBlank", 122},     {"VFront", 2},         {"VSync", 9},
          {"VersionIndex", 1},    {"ColorDepthIndex", 7}, {"InterfaceIndex", 6}, {"ColorFormatIndex", 3},
          {"Srgb", 1},            {"ExtensionTag", 0x70}, {"Name", "DisplayPort4K"}, {"valid", 0},
          {"check", "good"}}},
    };
    for (const auto& c : cases) {
        const CommandResult result = cv1("edid decode --json " + path(c.file));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Compares the whole object, so a key too many or too few fails as well as a wrong value;
        // the order of the keys does not matter.
        EXPECT_EQ(nlohmann::json::parse(result.out), c.expected) << c.file;
    }
}

TEST_F(Cv1Edid, DecodeShowsTheFieldsAsTheEditorDoes) {
    ASSERT_EQ(cv1("edid generate 7680x4320@30 -o " + path("7680.bin")).exitCode, 0);
    const CommandResult result = cv1("edid decode " + path("7680.bin"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The same mode as in the JSON test, now as displayed: stored 7679, 159, 4441 and 9 appear one
    // higher, while the stored pixel clock 104499 appears as 1044.99 without an added one. The
    // newline in each entry keeps a longer number from matching.
    for (const char* line : {"PClock: 1044.99MHz\n", "H Active: 7680\n", "H Blank: 160\n", "V Total: 4442\n",
                             "V Sync: 10\n", "Interface: Space\n", "Name: DisplayPort4K\n", "Check: good (code 0)\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
    }
}

// The check's verdict is given in words, so that a failed one cannot be
// taken for a pass (its code 1 reads as "true").
TEST_F(Cv1Edid, DecodeSaysAFailedCheckInWords) {
    ASSERT_EQ(cv1("edid generate 1920x1080@60 -o " + path("good.bin")).exitCode, 0);
    std::vector<std::uint8_t> bytes = readFileBytes(dir_ / "good.bin");
    // The byte at `at` is the one spoilt: 127 and 255 are the last bytes of the two 128-byte
    // blocks, where their checksums sit, and 1 lies in the fixed header. Spoiling the header also
    // upsets the sum of block 0, so the third case shows that the header verdict takes precedence.
    const struct {
        const char* name;
        std::size_t at;
        const char* line;
        const char* check;
    } cases[] = {
        {"block0.bin", 127, "Check: FAILED, block 0 checksum wrong (code 1)\n", "block 0 checksum wrong"},
        {"block1.bin", 255, "Check: FAILED, block 1 checksum wrong (code 2)\n", "block 1 checksum wrong"},
        {"header.bin", 1, "Check: FAILED, header wrong (code 255)\n", "header wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one fault at a time is present.
        std::vector<std::uint8_t> broken = bytes;
        // Flipping a bit changes the byte whatever it held, and puts the block's sum off by
        // exactly one.
        broken[c.at] ^= 0x01;
        writeBytes(dir_ / c.name, broken);
        const CommandResult text = cv1("edid decode " + path(c.name));
        EXPECT_NE(text.out.find(c.line), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("Valid"), std::string::npos) << text.out;
        const CommandResult json = cv1("edid decode --json " + path(c.name));
        // JSON carries the bare reason, without the "FAILED" and the code of the text form.
        EXPECT_EQ(nlohmann::json::parse(json.out).at("check"), c.check) << json.out;
    }
}

TEST_F(Cv1Edid, TextRoundTripsThroughBinary) {
    // The option starts with a blank because it is appended straight after the choice or the
    // command word.
    for (const char* textForm : {"", " --0x"}) {
        for (const char* choice : {"3840x2160@60", "7680x4320@30", "1920x1080@120"}) {
            SCOPED_TRACE(std::string(choice) + textForm);
            ASSERT_EQ(cv1(std::string("edid generate ") + choice + textForm + " -o " + path("gen.txt")).exitCode, 0);
            ASSERT_EQ(cv1(std::string("edid generate ") + choice + " -o " + path("gen.bin")).exitCode, 0);
            const CommandResult toBinary = cv1("edid convert " + path("gen.txt") + " " + path("conv.bin"));
            ASSERT_EQ(toBinary.exitCode, 0) << toBinary.err;
            // Reading text and writing text are checked apart, each against what generate wrote
            // directly, so two errors that cancel out in a round trip would still show.
            EXPECT_EQ(readFileBytes(dir_ / "conv.bin"), readFileBytes(dir_ / "gen.bin"));
            const CommandResult toText = cv1("edid convert" + std::string(textForm) + " " + path("conv.bin") + " " +
                                             path("back.txt"));
            ASSERT_EQ(toText.exitCode, 0) << toText.err;
            EXPECT_EQ(readFileBytes(dir_ / "back.txt"), readFileBytes(dir_ / "gen.txt"));
        }
    }
    // One form of text converts to the other and back.
    ASSERT_EQ(cv1("edid convert --0x " + path("back.txt") + " " + path("prefixed.txt")).exitCode, 0);
    ASSERT_EQ(cv1("edid convert " + path("prefixed.txt") + " " + path("plain.txt")).exitCode, 0);
    ASSERT_EQ(cv1("edid generate 1920x1080@120 -o " + path("expected.txt")).exitCode, 0);
    EXPECT_EQ(readFileBytes(dir_ / "plain.txt"), readFileBytes(dir_ / "expected.txt"));
}

TEST_F(Cv1Edid, BadInputIsRefusedInOneLineAndWritesNothing) {
    // Five digits, so the last byte is half there.
    writeBytes(dir_ / "odd.txt", {'0', '0', ' ', 'F', 'F', ' ', '1'});
    // The G is in the second pair of digits and is reported as byte 2: the message counts bytes
    // from 1.
    writeBytes(dir_ / "stray.txt", {'0', '0', ' ', 'F', 'G'});
    writeBytes(dir_ / "empty.txt", {});
    writeBytes(dir_ / "big.bin", std::vector<std::uint8_t>(4097, 0));
    // Five blocks of 128 bytes, one more than the 512 bytes allowed. The 4097 bytes above are
    // turned down with a different message.
    writeBytes(dir_ / "five_blocks.bin", std::vector<std::uint8_t>(640, 0));
    // An acceptable size, so the refusal has to come from the content.
    writeBytes(dir_ / "ff.bin", std::vector<std::uint8_t>(256, 0xFF));
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"edid generate 1920x1080@61 -o " + path("out.bin"), "not an entry of the EDID list"},
        {"edid generate -o " + path("out.bin"), "--custom W H F"},
        {"edid generate --custom 0 1080 60 -o " + path("out.bin"), "above 0"},
        {"edid generate --custom 1920 -1080 60 -o " + path("out.bin"), "above 0"},
        {"edid generate --custom 70000 1080 60 -o " + path("out.bin"), "too large"},
        {"edid generate 1920x1080@60 --model dp -o " + path("out.bin"), "--model"},
        {"edid decode " + path("missing.txt"), "File could not be opend 2 ("},
        {"edid decode " + path("odd.txt"), "odd number of hexadecimal digits"},
        {"edid decode " + path("stray.txt"), "byte 2 holds \"G\""},
        {"edid decode " + path("empty.txt"), "holds no EDID bytes"},
        {"edid decode " + path("big.bin"), "Edid file err!!! ("},
        {"edid decode " + path("five_blocks.bin"), "at most 512"},
        {"edid decode " + path("ff.bin"), "Edid data err!!! ("},
        {"edid convert " + path("odd.txt") + " " + path("out.bin"), "odd number"},
        {"edid generate 1920x1080@60 -o " + path("no/such/dir.bin"), "File could not be opend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(result.err.rfind("cv1: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Checked after all cases, including those that name no output. They share the folder, so
        // a file left by one case also fails those after it.
        EXPECT_FALSE(fs::exists(dir_ / "out.bin"));
    }
}

// A file that cannot be opened, read or written reads the same way in every
// EDID command: the tool's own text, then the file and the system's reason.
TEST_F(Cv1Edid, FileErrorsReadTheSameWayInEveryCommand) {
    // A folder with a file's name: it exists, but opening it fails with system error 21 rather
    // than the 2 of a missing file.
    fs::create_directory(dir_ / "folder.txt");
    ASSERT_EQ(cv1("edid generate 1920x1080@60 -o " + path("good.txt")).exitCode, 0);
    // These names are unquoted, as the messages print them; the commands get the quoted form.
    const std::string missing = (dir_ / "missing.txt").string();
    const std::string folderName = (dir_ / "folder.txt").string();
    // The folder "no" is never created, so here it is the opening for writing that fails.
    const std::string noFolder = (dir_ / "no" / "out.txt").string();
    const struct {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"edid decode " + path("missing.txt"), "File could not be opend 2 (" + missing + ": No such file or directory)"},
        {"edid info " + path("missing.txt"), "File could not be opend 2 (" + missing + ": No such file or directory)"},
        {"edid info " + path("folder.txt"), "File could not be opend 21 (" + folderName + ": Is a directory)"},
        {"edid diff " + path("good.txt") + " " + path("folder.txt"),
         "File could not be opend 21 (" + folderName + ": Is a directory)"},
        {"edid refresh " + path("folder.txt") + " -o " + path("out.txt"),
         "File could not be opend 21 (" + folderName + ": Is a directory)"},
        {"edid convert " + path("good.txt") + " " + quoted(noFolder),
         "File could not be opend 2 (" + noFolder + ": No such file or directory)"},
        {"--bridge sim:emulator edid write " + path("folder.txt"),
         "File could not be opend 21 (" + folderName + ": Is a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = cv1(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        // The whole of standard error is compared, so an extra line or a different wording in one
        // command fails.
        EXPECT_EQ(result.err, "cv1: " + c.line + "\n");
    }
}

TEST_F(Cv1Edid, ConvertToBinaryNotesWhatDoesNotFit) {
    // Four blocks, the most an EDID file may hold, with the template at the start to supply a
    // proper header.
    std::vector<std::uint8_t> fourBlocks(512, 0x00);
    std::copy(edid::EdidTemplate.begin(), edid::EdidTemplate.end(), fourBlocks.begin());
    writeBytes(dir_ / "four.bin", fourBlocks);
    // Text takes all 512 bytes, so the loss happens in the second conversion, to binary, which
    // keeps 256.
    const CommandResult toText = cv1("edid convert " + path("four.bin") + " " + path("four.txt"));
    ASSERT_EQ(toText.exitCode, 0) << toText.err;
    const CommandResult toBinary = cv1("edid convert " + path("four.txt") + " " + path("two.bin"));
    ASSERT_EQ(toBinary.exitCode, 0) << toBinary.err;
    // Dropping the rest is not an error: the exit code stays 0 and standard error names the range,
    // counted from 0 with both ends included.
    EXPECT_NE(toBinary.err.find("bytes 256 to 511"), std::string::npos) << toBinary.err;
    EXPECT_EQ(readFileBytes(dir_ / "two.bin"), std::vector<std::uint8_t>(fourBlocks.begin(), fourBlocks.begin() + 256));
}

}  // namespace
}  // namespace cv1::test
