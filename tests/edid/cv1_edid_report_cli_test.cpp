// cv1 edid info and diff as the operator runs them, and the report's word
// before a write.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "file_contents.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;

// A base block with nothing to find: 1920x1080 at 60 Hz, range limits, name.
constexpr const char* SoundEdidHex =
    "00ffffffffffff004752121200000000081c0104a5351e783ea0a5a656529d270f505400000001010101010101010101010101010101023a"
    "801871382d40582c4500122c2100001e000000fd00324c1e5364010a202020202020000000fc00446973706c6179506f7274344b000000ff"
    "000a202020202020202020202020008e";

// Checks what edid info, diff, decode and write report, starting from one sound 128-byte EDID held
// as hex. Tests take a copy of its bytes, change a few, and usually correct the checksum so that
// the intended change is the only thing to find. The fixture's write puts the copy in a scratch
// folder and returns a quoted path for the command line. Exit codes carry the result: info gives 0
// for sound and 1 for failures, diff gives 0 for the same and 1 for different, and both give 2 for
// input that is no EDID.
std::vector<std::uint8_t> soundEdid() {
    std::vector<std::uint8_t> bytes;
    const std::string hex = SoundEdidHex;
    // Two hex digits make one byte: "00ff" gives 00 and FF. The bound i + 1 keeps the pair inside
    // the string.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class Cv1EdidReport : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // Binary mode matters: the EDID pads its texts with 0x0A bytes, which text mode would
        // expand on Windows. The temporary stream closes with the statement, so the file is
        // complete before its path is used.
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return quoted((folder / name).string());
    }
    // Stores the characters as they are, for hex text and for files that hold no EDID.
    std::string write(const std::string& name, const std::string& text) {
        return write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    ScratchFolder folder;
};

TEST_F(Cv1EdidReport, InfoReadsAnyFormByItsBytesAndExitsByWhatItFound) {
    std::vector<std::uint8_t> damaged = soundEdid();
    // Turns the checksum 8E into 8F, so the block's sum is off by one and nothing else is wrong.
    damaged[127] ^= 0x01;
    write("stdin.edid", soundEdid());
    // Not quoted, because it is passed to cv1 as an argument of its own and never joins the
    // command words.
    const std::string standardInput = (folder / "stdin.edid").string();
    // The first two names contradict their contents on purpose: the form has to be told from the
    // bytes. The files are written while this table is built.
    const struct {
        const char* name;
        std::string file;
        int exitCode;
        const char* said;  // on standard output, or error for exit 2
        std::string input = {};  // standard input
    } cases[] = {
        {"raw bytes named .txt", write("sound.txt", soundEdid()), 0, "Verdict: EDID sound"},
        {"hex text named .bin", write("sound.bin", std::string(SoundEdidHex) + "\n"), 0, "Verdict: EDID sound"},
        {"standard input", "-", 0, "Name: DisplayPort4K", standardInput},
        {"bad checksum", write("damaged.bin", damaged), 1, "failure, block 0: The checksum is"},
        {"no EDID", write("notes.txt", std::string("hello")), 2, "holds 5 bytes"},
        {"empty file", write("empty.bin", std::vector<std::uint8_t>{}), 2, "holds 0 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = cv1("edid info " + c.file, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE((c.exitCode == 2 ? result.err : result.out).find(c.said), std::string::npos) << result.out << result.err;
    }
    const CommandResult timing = cv1("edid info " + write("line.bin", soundEdid()));
    // The numbers follow from the detailed timing: 148.5 MHz over 2200 pixels a line (1920 + 280)
    // is 67.5 kHz, and that over 1125 lines (1080 + 45) is 60 Hz.
    EXPECT_NE(timing.out.find("DTD 1: 1920x1080 60.000 Hz 16:9 67.500 kHz 148.500 MHz"), std::string::npos) << timing.out;
}

TEST_F(Cv1EdidReport, JsonIsOneObjectPerEdid) {
    std::vector<std::uint8_t> damaged = soundEdid();
    // Index 127 again, the checksum of the only block.
    damaged[255 - 128] ^= 0x01;
    const CommandResult result =
        cv1("edid info --json " + write("a.bin", soundEdid()) + " " + write("b.bin", damaged) + " " + write("c.txt", std::string("x")));
    // The unreadable c.txt sets the exit code, although a.bin is sound and b.bin was read and has
    // only a failure.
    EXPECT_EQ(result.exitCode, 2);
    std::stringstream lines(result.out);
    std::vector<nlohmann::json> objects;
    // Each line is parsed by itself, and parse throws on anything that is not JSON, so stray text
    // on standard output fails the test.
    for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 3u) << result.out;

    const nlohmann::json& sound = objects[0];
    for (const char* key : {"source", "bytes", "blocks", "sections", "timings", "findings", "failures", "warnings", "verdict"}) {
        EXPECT_TRUE(sound.contains(key)) << key;
    }
    EXPECT_EQ(sound["bytes"], 128);
    EXPECT_EQ(sound["failures"], 0);
    EXPECT_EQ(sound["timings"][0]["line"], "1920x1080 60.000 Hz 16:9 67.500 kHz 148.500 MHz");
    EXPECT_EQ(sound["timings"][0]["h_front"], 88);
    EXPECT_EQ(objects[1]["findings"][0]["level"], "failure");
    EXPECT_EQ(objects[1]["findings"][0]["block"], 0);
    // A file that cannot be read still gets its object, which keeps the objects in step with the
    // arguments.
    EXPECT_TRUE(objects[2].contains("error"));
}

TEST_F(Cv1EdidReport, DiffLeavesOutTheSerialUnlessAsked) {
    std::vector<std::uint8_t> otherUnit = soundEdid();
    otherUnit[12] = 0x55;  // serial number
    otherUnit[16] = 9;     // manufacture week
    // The serial byte rose from 0 by 0x55 and the week from 8 to 9, so the checksum drops by 0x56,
    // from 8E to 38, and the block still sums to 0.
    otherUnit[127] = static_cast<std::uint8_t>(otherUnit[127] - 0x55 - 1);
    std::vector<std::uint8_t> otherName = soundEdid();
    otherName[95] = 'Q';  // "DisplayPort4K" becomes "QisplayPort4K"
    // 'Q' is 13 above 'D', so the checksum falls by 13, from 8E to 81.
    otherName[127] = static_cast<std::uint8_t>(otherName[127] + 'D' - 'Q');
    const std::string a = write("a.bin", soundEdid());

    const CommandResult sameModel = cv1("edid diff " + a + " " + write("unit.bin", otherUnit));
    EXPECT_EQ(sameModel.exitCode, 0) << sameModel.out << sameModel.err;
    EXPECT_NE(sameModel.out.find("serial number and manufacture week left out"), std::string::npos);

    const CommandResult withSerial = cv1("edid diff --serial " + a + " " + write("unit2.bin", otherUnit));
    EXPECT_EQ(withSerial.exitCode, 1);
    // 0x55 is the lowest byte of the serial number, which therefore reads 85.
    EXPECT_NE(withSerial.out.find("Vendor & product/Serial number\n  A: 0\n  B: 85\n"), std::string::npos) << withSerial.out;
    EXPECT_NE(withSerial.out.find("Vendor & product/Manufacture week"), std::string::npos);

    const CommandResult renamed = cv1("edid diff " + a + " " + write("name.bin", otherName));
    EXPECT_EQ(renamed.exitCode, 1);
    EXPECT_NE(renamed.out.find("Vendor & product/Name\n  A: DisplayPort4K\n  B: QisplayPort4K\n"), std::string::npos)
        << renamed.out;
    // The checksum byte differs as well, but it must not be counted as a field.
    EXPECT_NE(renamed.out.find("1 field differs"), std::string::npos);

    // An unreadable second file has to give 2, apart from the 1 that means a difference.
    EXPECT_EQ(cv1("edid diff " + a + " " + write("none.txt", std::string("nope"))).exitCode, 2);
}

// A byte the report decodes no field from (in an unknown extension block)
// still tells the EDIDs apart, by block, offset and both values.
TEST_F(Cv1EdidReport, DiffComparesTheBytesAsWell) {
    std::vector<std::uint8_t> a = soundEdid();
    a[126] = 1;
    // The extension count went from 0 to 1, so block 0's checksum gives one back.
    a[127] = static_cast<std::uint8_t>(a[127] - 1);
    a.resize(256, 0);
    a[128] = 0x20;  // a block tag no standard defines
    // The extension holds only its tag, so 0x20 + 0xE0 = 0x100 brings its sum to 0.
    a[255] = static_cast<std::uint8_t>(256 - 0x20);
    std::vector<std::uint8_t> b = a;
    b[128 + 0x40] = 0x5A;
    // E0 - 5A = 86, the value expected at offset 0x7F below.
    b[255] = static_cast<std::uint8_t>(b[255] - 0x5A);
    const std::string fileA = write("a.bin", a);

    const CommandResult same = cv1("edid diff " + fileA + " " + write("copy.bin", a));
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("The EDIDs are the same byte for byte"), std::string::npos) << same.out;

    const CommandResult differ = cv1("edid diff " + fileA + " " + write("b.bin", b));
    EXPECT_EQ(differ.exitCode, 1) << differ.out << differ.err;
    EXPECT_NE(differ.out.find("Bytes/Block 1 0x40\n  A: 00\n  B: 5A\n"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("Bytes/Block 1 0x7F\n  A: E0\n  B: 86\n"), std::string::npos) << differ.out;
    // The changed byte at 0x40 and the checksum at 0x7F lie apart, so they count as two runs. With
    // no decoded field changed, the bytes alone make the exit code 1.
    EXPECT_NE(differ.out.find("0 fields differ and 2 runs of bytes"), std::string::npos) << differ.out;

    const CommandResult shorter = cv1("edid diff " + fileA + " " + write("base.bin", soundEdid()));
    // A block that only one EDID has is reported once by its size, not byte by byte.
    EXPECT_NE(shorter.out.find("Bytes/Block 1\n  A: 128 bytes\n  B: (absent)\n"), std::string::npos) << shorter.out;
}

TEST_F(Cv1EdidReport, DecodeTakesARawEdidWhateverItsName) {
    const CommandResult result = cv1("edid decode " + write("monitor.edid", soundEdid()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Name: DisplayPort4K"), std::string::npos) << result.out;
}

TEST_F(Cv1EdidReport, WriteNamesTheFailuresFirstAndStrictRefuses) {
    // The tool's own 1920x1080 EDID: a detailed timing in a CTA-861 block
    // without a video capability data block.
    ASSERT_EQ(cv1("edid generate 1920x1080@60 -o " + quoted((folder / "built.bin").string())).exitCode, 0);
    const std::string file = quoted((folder / "built.bin").string());

    const CommandResult strict = cv1("--bridge sim:emulator edid write --strict " + file);
    // Without --strict the same file is written and the command exits 0, as the second half shows.
    EXPECT_EQ(strict.exitCode, 2);
    EXPECT_NE(strict.err.find("failure, block 1: This CTA-861 block has no video capability data block"), std::string::npos)
        << strict.err;
    EXPECT_NE(strict.err.find("--strict refuses"), std::string::npos);
    // The progress line is the sign that a write began, so a refusal must come without it.
    EXPECT_EQ(strict.err.find("EDID update in progress"), std::string::npos) << "written all the same";

    const CommandResult written = cv1("--bridge sim:emulator edid write " + file);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    const auto listed = written.err.find("no video capability data block");
    const auto progress = written.err.find("EDID update in progress");
    // Both positions must be found before they are compared: a missing progress line would give
    // npos, the largest value, and the order check would pass.
    ASSERT_NE(listed, std::string::npos);
    ASSERT_NE(progress, std::string::npos);
    EXPECT_LT(listed, progress);
}

}  // namespace
}  // namespace cv1::test
