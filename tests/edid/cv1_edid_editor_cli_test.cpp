// cv1 edid refresh and cv1 edid div against what the editor makes of the same
// file: import, typed fields, Refresh or "DIV", save.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "edid/edid_checksums.h"
#include "edid/edid_editor.h"
#include "edid/edid_fields.h"
#include "edid/edid_files.h"
#include "edid/edid_templates.h"
#include "edid/edid_text.h"
#include "file_contents.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;
using namespace cv1::edid;

// Runs cv1 edid refresh and edid div on a text file made from the built-in template and compares
// what they write with the editor's own functions called in this process. The fixture writes the
// template to uhd.txt, the command turns it into an output file, and the test reads that back as
// raw bytes or parses it as EDID text. Refusals are checked by exit code, message and the absence
// of an output file. Files are written in binary mode, so no newline is translated and a byte
// comparison holds on every platform.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::vector<std::uint8_t> TemplateBytes(EdidTemplate.begin(), EdidTemplate.end());

class Cv1EdidEditor : public ::testing::Test {
protected:
    // The body runs after the members are built, so the folder exists by now. GoogleTest makes a
    // new fixture for each test, so each starts with a fresh uhd.txt.
    Cv1EdidEditor() { writeText(folder / "uhd.txt", ShowEdidText(EdidTemplate, false)); }

    // Gives a name in the scratch folder as a quoted argument, ready to be joined into a command
    // line.
    std::string path(const std::string& name) const { return quoted((folder / name).string()); }

    ScratchFolder folder;
};

TEST_F(Cv1EdidEditor, RefreshWithNothingTypedWritesTheSameEdid) {
    const CommandResult result = cv1("edid refresh " + path("uhd.txt") + " -o " + path("out.txt"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The files are compared as stored, not as parsed EDIDs, so spacing and line breaks must
    // survive as well.
    EXPECT_EQ(readFileBytes(folder / "out.txt"), readFileBytes(folder / "uhd.txt"));
    ASSERT_EQ(cv1("edid refresh --0x " + path("uhd.txt") + " -o " + path("out0x.txt")).exitCode, 0);
    const std::vector<std::uint8_t> prefixed = readFileBytes(folder / "out0x.txt");
    EXPECT_EQ(std::string(prefixed.begin(), prefixed.end()), ShowEdidText(EdidTemplate, true));
}

// The editor's diagnostic lines of the timing it encodes stay out: standard
// output holds what was written and nothing else, standard error nothing.
TEST_F(Cv1EdidEditor, StandardOutputSaysOnlyWhatWasWritten) {
    for (const char* command : {"refresh", "div"}) {
        SCOPED_TRACE(command);
        const CommandResult result =
            cv1(std::string("edid ") + command + " " + path("uhd.txt") + " -o " + path("out.txt"));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // An exact match, with the size taken from the file itself. The second command writes over
        // the first one's file, so the size is read anew in each round.
        EXPECT_EQ(result.out, "Wrote " + std::to_string(fs::file_size(folder / "out.txt")) + " bytes to " +
                                  (folder / "out.txt").string() + "\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Cv1EdidEditor, RefreshTypesEachSettingIntoItsBox) {
    const CommandResult result =
        cv1("edid refresh " + path("uhd.txt") +
            " --set HActive=1920 --set HBlank=280 --set HFront=88 --set HSync=44 --set VActive=1080 --set VBlank=45 "
            "--set VFront=4 --set VSync=5 --set Refresh=144 --set InterfaceIndex=DVI --set ColorDepthIndex=2 "
            "--set Srgb=0 --set VersionIndex=1.3 -o " + path("out.bin"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The .bin name makes the command write raw bytes, so the image needs no parsing.
    const std::vector<std::uint8_t> image = readFileBytes(folder / "out.bin");
    ASSERT_EQ(image.size(), 256u);

    // The editor with the same file and the same typing.
    EdidBuffer working{}, snapshot{};
    EdidFields shared;
    EdidWorkState work{working, snapshot, shared};
    EdidEditorView view;
    // The same order as the command: import the file, type over its fields, then refresh. Fields
    // that are not typed keep what the import gave them.
    ImportIntoEditor(view, work, readFileBytes(folder / "uhd.txt"), "uhd.txt");
    view.fields.HActive = "1920";
    view.fields.HBlank = "280";
    view.fields.HFront = "88";
    view.fields.HSync = "44";
    view.fields.VActive = "1080";
    view.fields.VBlank = "45";
    view.fields.VFront = "4";
    view.fields.VSync = "5";
    view.fields.Refresh = "144";
    // The command was given the name DVI and the editor holds the position in its list, here 1. In
    // the same way version 1.3 is position 0 below.
    view.fields.InterfaceIndex = 1;
    view.fields.ColorDepthIndex = 2;
    view.fields.Srgb = false;
    view.fields.VersionIndex = 0;
    std::ostringstream ignored;
    RefreshEditor(view, shared, ignored);
    // The editor leaves its result as text, so it is parsed before being compared with the raw
    // file.
    EXPECT_EQ(image, ParseEdidText(view.text));

    // 144 Hz needs the DisplayID block; the header choices went into block 0.
    EXPECT_EQ(image[128], DisplayIdExtensionTag);
    EXPECT_EQ(image[19], 3);
    // 0x80 for a digital input, 0x20 for 8 bits a colour (depth 2 in bits 6-4) and 0x01 for DVI.
    EXPECT_EQ(image[20], 0xA1);
    // Bit 2 of the feature byte is the sRGB flag, cleared by Srgb=0.
    EXPECT_EQ(image[24] & 0x04, 0);
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
}

TEST_F(Cv1EdidEditor, DivDoublesTheHorizontalTiming) {
    const CommandResult result = cv1("edid div " + path("uhd.txt") + " -o " + path("div.bin"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::uint8_t> image = readFileBytes(folder / "div.bin");
    ASSERT_EQ(image.size(), 256u);
    EXPECT_EQ(image[128], DisplayIdExtensionTag);
    // Bytes 0 to 71 run to the end of the first detailed timing (54 + 18 = 72), so the doubled
    // timing must not replace the one in block 0.
    EXPECT_TRUE(std::equal(TemplateBytes.begin(), TemplateBytes.begin() + 72, image.begin()));
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
    const EdidFieldTexts shown = ShowEdidFields(DecodeEdidFields(image));
    // Twice 3840, 560, 176 and 88. Block 0 still holds the old timing, so these values show that
    // decoding takes the DisplayID one.
    EXPECT_EQ(shown.HActive, "7680");
    EXPECT_EQ(shown.HBlank, "1120");
    EXPECT_EQ(shown.HFront, "352");
    EXPECT_EQ(shown.HSync, "176");

    // A one-block file gains the DisplayID block as its second block.
    writeText(folder / "block0.txt", ShowEdidText(std::span(EdidTemplate).first(128), false));
    ASSERT_EQ(cv1("edid div " + path("block0.txt") + " -o " + path("block0-div.txt")).exitCode, 0);
    const std::vector<std::uint8_t> text = readFileBytes(folder / "block0-div.txt");
    const std::vector<std::uint8_t> twoBlocks = ParseEdidText(std::string(text.begin(), text.end()));
    ASSERT_EQ(twoBlocks.size(), 256u);
    // The extension count has to match the one block that follows, or a reader would not look for
    // it.
    EXPECT_EQ(twoBlocks[126], 1);
    EXPECT_EQ(twoBlocks[128], DisplayIdExtensionTag);
}

TEST_F(Cv1EdidEditor, RefusalsSayWhatIsWrongAndWriteNothing) {
    writeText(folder / "bad.txt", "FF 00");
    // The name in braces stands for a file in the scratch folder, and each case needs exactly one
    // pair. The messages are matched as the program prints them, spelling included.
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"refresh {missing.txt}", "File could not be opend 2"},
        {"refresh {bad.txt}", "Edid data err!!!"},
        {"refresh {uhd.txt} --set PixelClock=100", "read-only"},
        {"refresh {uhd.txt} --set ExtensionTag=112", "no field the editor lets you type"},
        {"refresh {uhd.txt} --set HActive=12a", "digits only"},
        {"refresh {uhd.txt} --set Refresh", "FIELD=VALUE"},
        {"refresh {uhd.txt} --set InterfaceIndex=7", "not in the list"},
        {"refresh {uhd.txt} --set Srgb=2", "0 or 1"},
        {"refresh {uhd.txt} --set HActive=99999999999", "too large"},
        {"div {uhd.txt} --set HActive=1", "--set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string arguments = c.arguments;
        const auto open = arguments.find('{');
        const auto close = arguments.find('}');
        // For "refresh {bad.txt}" open is 8 and close is 16: nine characters, braces included,
        // give way to the quoted path of the seven between them.
        arguments.replace(open, close - open + 1, path(arguments.substr(open + 1, close - open - 1)));
        const CommandResult result = cv1("edid " + arguments + " -o " + path("out.txt"));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // No case may create out.txt, so a file found here was written by a command that should
        // have refused.
        EXPECT_FALSE(fs::exists(folder / "out.txt"));
    }
}

}  // namespace
}  // namespace cv1::test
