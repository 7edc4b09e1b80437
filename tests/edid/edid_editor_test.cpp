// The editor's commands on its view and the shared EDIDs: "Advanced", Import,
// Refresh, "0x" and "DIV".

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "edid/edid_checksums.h"
#include "edid/edid_editor.h"
#include "edid/edid_files.h"
#include "edid/edid_generation.h"
#include "edid/edid_templates.h"
#include "edid/edid_text.h"
#include "edid_test_bytes.h"

namespace cv1::edid {
namespace {

// The choice is a preset name; the image is copied into a vector, the form in which the editor
// takes a file.
std::vector<std::uint8_t> generated(const char* choice) {
    const BuiltEdid built = BuildEdidImage(EdidChoice{choice, "", "", "", Model::Emulator, true});
    return {built.bytes.begin(), built.bytes.end()};
}

// The built-in EDID with another timing in its detailed timing descriptor,
// as a monitor's EDID would carry it.
std::vector<std::uint8_t> edidWithTiming(std::int32_t refresh) {
    // The fields are decoded first and only the timing is overwritten, so the rest is encoded back
    // as it was. The totals are 1920 + 280 = 2200 and 1080 + 45 = 1125, which at 144 Hz make a
    // clock of 356.4 MHz.
    std::vector<std::uint8_t> image(EdidTemplate.begin(), EdidTemplate.end());
    EdidFields timing = DecodeEdidFields(image);
    timing.HActive = 1920;
    timing.HBlank = 280;
    timing.HFront = 88;
    timing.HSync = 44;
    timing.VActive = 1080;
    timing.VBlank = 45;
    timing.VFront = 4;
    timing.VSync = 5;
    timing.Refresh = refresh;
    // The encoder writes diagnostic lines to a stream; they do not matter here.
    std::ostringstream ignored;
    EncodeEdidFields(image, timing, ignored);
    return image;
}

bool allZero(auto first, auto last) {
    return std::all_of(first, last, [](std::uint8_t b) { return b == 0; });
}

// The editor as the program starts it: the built-in EDID in the working
// image, the lists filled, nothing shown. Diagnostic lines go to `log`.
class Editor : public ::testing::Test {
protected:
    // The template fills the first 256 bytes; the braces on the member leave the other 256 of the
    // buffer zero.
    Editor() { std::copy(EdidTemplate.begin(), EdidTemplate.end(), image.begin()); }

    // The name matters as much as the bytes: a .txt file is parsed as hexadecimal text, while a
    // .bin file is taken as the bytes themselves.
    void import(const std::vector<std::uint8_t>& file, std::string_view name) {
        ImportIntoEditor(view, work, file, name);
    }
    void importBytes(const std::vector<std::uint8_t>& bytes) { import(bytes, "edid.bin"); }
    // What the text box holds, parsed.
    std::vector<std::uint8_t> shownBytes() const { return ParseEdidText(view.text); }
    // EdidWorkImage pads the shown bytes with zeros, so a text of one block can be decoded too.
    EdidFields decodedShown() const { return DecodeEdidFields(EdidWorkImage(shownBytes())); }

    EdidBuffer image{};
    // Holds the EDID as last opened or imported; unchecking "DIV" copies it back into the image.
    EdidBuffer snapshot{};
    EdidFields fields;
    // Refers to the three members above, so what a command does to the work state is seen in them.
    // It has to be declared after them, since members are initialised in the order of their
    // declaration.
    EdidWorkState work{image, snapshot, fields};
    EdidEditorView view;
    std::ostringstream log;
};

TEST_F(Editor, AdvancedShowsTheWorkingEdidAndTakesTheSnapshot) {
    for (Model model : {Model::Split, Model::Emulator}) {
        SCOPED_TRACE(static_cast<int>(model));
        // A filler that is set again for each model, so that bytes the command leaves alone can be
        // told from those it copies.
        snapshot.fill(0xAA);
        ASSERT_TRUE(OpenWorkingEdid(view, work, model));

        // 16 lines of 16 entries, an empty line after the 8th and the 16th.
        std::vector<std::string> lines;
        // getline splits at the line feed and keeps the carriage return, which is why the expected
        // lines end in one and an empty line reads as "\r".
        std::istringstream in(view.text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 18u);
        EXPECT_EQ(lines[0], "00 FF FF FF FF FF FF 00 47 52 12 12 00 00 00 00 \r");
        EXPECT_EQ(lines[8], "\r");
        EXPECT_EQ(lines[17], "\r");
        EXPECT_EQ(shownBytes(), std::vector<std::uint8_t>(EdidTemplate.begin(), EdidTemplate.end()));

        // The texts agree with each other: 3840 + 560 = 4400, 2160 + 90 = 2250, and 4400 x 2250 x
        // 60 is 594 MHz.
        const EdidFieldTexts expected{"594.00MHz", "60", "4400", "3840", "560", "176", "88", "2250", "2160",
                                      "90",        "8",  "10",   1,      7,     6,     3,    true, "DisplayPort4K"};
        EXPECT_EQ(view.fields, expected);
        EXPECT_EQ(fields, DecodeEdidFields(EdidTemplate));
        // The same view is used for both models, so the second round also shows that the box is
        // cleared again for the Emulator.
        EXPECT_EQ(view.div, model == Model::Split);
        // The snapshot gets the image's 256 bytes; the rest keeps what it held.
        EXPECT_TRUE(std::equal(EdidTemplate.begin(), EdidTemplate.end(), snapshot.begin()));
        EXPECT_EQ(snapshot[256], 0xAA);
    }
}

TEST_F(Editor, AdvancedDoesNothingWhenTheImageAnnouncesMoreThanItHolds) {
    image[126] = 3;  // four blocks: exactly what the buffer holds
    EXPECT_TRUE(OpenWorkingEdid(view, work, Model::Emulator));
    EXPECT_EQ(shownBytes().size(), 512u);

    const EdidEditorView before = view;
    const EdidBuffer snapshotBefore = snapshot;
    // Byte 126 counts the extensions without the base block: 4 means five blocks, 640 bytes,
    // against the 512 of the buffer.
    image[126] = 4;
    // Opened for the Split on purpose: had the command gone through, div would have changed from
    // the false that the Emulator left.
    EXPECT_FALSE(OpenWorkingEdid(view, work, Model::Split));
    EXPECT_EQ(view.text, before.text);
    EXPECT_EQ(view.div, before.div);
    EXPECT_EQ(snapshot, snapshotBefore);
}

TEST_F(Editor, ImportReplacesOnlyTheImportedBytesAndClearsDiv) {
    // One block of text: block 0 replaced in both buffers, block 1 kept, the
    // fields decoded with zeros after the imported bytes.
    const std::vector<std::uint8_t> edid = generated("1920x1080@60");
    const std::vector<std::uint8_t> block0(edid.begin(), edid.begin() + 128);
    // The filler, the checked box and the prefix setting are all set before the import, so that
    // what it changes and what it keeps can be seen.
    snapshot.fill(0x55);
    view.div = true;
    // The file is written without "0x" while the view asks for it: the import reads the plain form
    // and shows the text in the form the view is set to.
    view.hexPrefix = true;
    import(bytesOf(ShowEdidText(block0, false)), "block0.txt");

    EXPECT_TRUE(std::equal(block0.begin(), block0.end(), image.begin()));
    EXPECT_TRUE(std::equal(EdidTemplate.begin() + 128, EdidTemplate.end(), image.begin() + 128));
    EXPECT_TRUE(std::equal(block0.begin(), block0.end(), snapshot.begin()));
    EXPECT_EQ(snapshot[128], 0x55);
    EXPECT_EQ(view.text, ShowEdidText(block0, true));
    EXPECT_EQ(fields, DecodeEdidFields(EdidWorkImage(block0)));
    // The image still has the template's CTA-861 block, but the fields come from the imported
    // bytes alone, where byte 128 is a padding zero.
    EXPECT_EQ(fields.ExtensionTag, 0);
    EXPECT_FALSE(view.div);
}

TEST_F(Editor, RefusedImportChangesNothing) {
    OpenWorkingEdid(view, work, Model::Split);
    const EdidEditorView viewBefore = view;
    const EdidBuffer imageBefore = image;
    const EdidBuffer snapshotBefore = snapshot;
    // 513 bytes are one more than the buffers hold. The 100 bytes, the two of "FF 00" and the
    // empty file do not fill a single block.
    const struct {
        std::vector<std::uint8_t> file;
        const char* name;
    } cases[] = {
        {std::vector<std::uint8_t>(4097, 0), "big.txt"},
        {std::vector<std::uint8_t>(513, 0), "long.bin"},
        {bytesOf("FF 00"), "edid.txt"},
        {bytesOf("1 2 3"), "edid.txt"},
        // What the editor cannot hold is refused here, not at the write.
        {{}, "empty.txt"},
        {std::vector<std::uint8_t>(100, 0), "short.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(import(c.file, c.name), EdidFileError) << c.name;
        EXPECT_EQ(view, viewBefore);
        EXPECT_EQ(image, imageBefore);
        EXPECT_EQ(snapshot, snapshotBefore);
    }
}

TEST_F(Editor, RefreshWithUnchangedFieldsGivesTheSameBytes) {
    OpenWorkingEdid(view, work, Model::Emulator);
    const std::string text = view.text;
    RefreshEditor(view, fields, log);
    EXPECT_EQ(view.text, text);
    EXPECT_EQ(fields.ExtensionTag, CtaExtensionTag);
    // The clock is logged in units of 10 kHz: 594 MHz is 59400. The 02 is the CTA-861 tag at byte
    // 128.
    EXPECT_EQ(log.str(), "Flag128=02; PClk=59400\r\nbuff[128]=02; pclk=59400\r\n");
}

TEST_F(Editor, RefreshLeavesTheWorkingImageAndSnapshotAlone) {
    importBytes(generated("1920x1080@60"));
    const EdidBuffer imageBefore = image;
    const EdidBuffer snapshotBefore = snapshot;
    // Refresh is given the view and the fields but no work state, so the typed width reaches the
    // text only; the image and the snapshot still hold the import.
    view.fields.HActive = "1280";
    RefreshEditor(view, fields, log);
    EXPECT_EQ(decodedShown().HActive, 1280);
    EXPECT_EQ(image, imageBefore);
    EXPECT_EQ(snapshot, snapshotBefore);
}

TEST_F(Editor, RefreshAtHighRateMovesTheTimingIntoADisplayIdBlock) {
    importBytes(generated("1920x1080@60"));
    // A copy, because Refresh overwrites the fields with the new values.
    const EdidFields before = fields;
    view.fields.Refresh = "144";
    RefreshEditor(view, fields, log);

    const std::vector<std::uint8_t> shown = shownBytes();
    ASSERT_EQ(shown.size(), 256u);
    // Still one extension: the DisplayID block takes the place of the CTA-861 block instead of
    // following it.
    EXPECT_EQ(shown[126], 1);
    EXPECT_EQ(shown[128], DisplayIdExtensionTag);
    // The template's block 1 around the new timing.
    EXPECT_TRUE(std::equal(DisplayIdTemplate.begin() + 1, DisplayIdTemplate.begin() + 8, shown.begin() + 129));
    // Bytes 8 to 27 of the block carry the timing and are left out of the comparison, as are the
    // two checksum bytes at its end, 126 and 127.
    EXPECT_TRUE(std::equal(DisplayIdTemplate.begin() + 28, DisplayIdTemplate.begin() + 126, shown.begin() + 156));
    EXPECT_EQ(ValidateEdid(shown), EdidValidity::Good);
    // The base block keeps its detailed timing.
    EXPECT_TRUE(std::equal(shown.begin() + 54, shown.begin() + 72, image.begin() + 54));

    // Every value shown is even, and the block stores it minus one.
    EXPECT_EQ(fields.ExtensionTag, DisplayIdExtensionTag);
    const EdidFields stored = DecodeEdidFields(shown);
    // Rounds an odd value up: 45 becomes 46, which the block stores as 45. The decoder returns the
    // stored number, hence 1919 for a width of 1920 and the + 1 below.
    const auto even = [](std::int32_t v) { return v % 2 == 0 ? v : v + 1; };
    EXPECT_EQ(stored.HActive, 1919);
    EXPECT_EQ(view.fields.HActive, "1920");
    EXPECT_EQ(stored.HBlank + 1, even(before.HBlank));
    EXPECT_EQ(stored.VBlank + 1, even(before.VBlank));
    EXPECT_EQ(view.fields.VBlank, std::to_string(even(before.VBlank)));
    EXPECT_EQ(view.fields.VTotal, std::to_string(even(before.VTotal)));
    EXPECT_EQ(stored.Refresh, 144);
}

TEST_F(Editor, RefreshShowsAsManyBytesAsTheTextHeld) {
    const std::vector<std::uint8_t> block0(EdidTemplate.begin(), EdidTemplate.begin() + 128);
    import(bytesOf(ShowEdidText(block0, false)), "block0.txt");
    view.fields.Refresh = "144";
    RefreshEditor(view, fields, log);
    const std::vector<std::uint8_t> shown = shownBytes();
    // The length of the text decides how much is shown, even when the new timing sits in a block
    // beyond it.
    ASSERT_EQ(shown.size(), 128u);
    EXPECT_EQ(shown[126], 1);  // block 1 was encoded, though not shown
}

TEST_F(Editor, RefusedRefreshChangesNothing) {
    OpenWorkingEdid(view, work, Model::Emulator);
    // 2 x 1025 digits are 1025 bytes. 99999999999 is above the 32-bit limit of 2,147,483,647. A
    // width of 2,000,000 fits, but 2,000,000 x 2160 x 60 is 25,920,000 units of 10 kHz even
    // without blanking, and 24 bits end at 16,777,215.
    const struct {
        const char* what;
        std::string text;
        std::string hActive;
    } cases[] = {
        {"empty text", "", "3840"},
        {"blanks only", " \r\n ", "3840"},
        {"more bytes than Refresh takes", std::string(2 * 1025, '0'), "3840"},
        {"typed number beyond 32 bits", view.text, "99999999999"},
        {"pixel clock beyond 24 bits", view.text, "2000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so one case's text and width do not carry over to the next.
        EdidEditorView typed = view;
        typed.text = c.text;
        typed.fields.HActive = c.hActive;
        // Taken after the edits: a refusal has to leave what was typed as it stands, not go back
        // to the last good view.
        const EdidEditorView before = typed;
        const EdidFields fieldsBefore = fields;
        EXPECT_THROW(RefreshEditor(typed, fields, log), EditorRefusal);
        EXPECT_EQ(typed, before);
        EXPECT_EQ(fields, fieldsBefore);
    }
}

TEST_F(Editor, HexPrefixTwiceGivesTheTextBack) {
    for (std::size_t blocks : {1u, 2u, 4u}) {
        SCOPED_TRACE(blocks);
        std::vector<std::uint8_t> edid(blocks * 128);
        // Multiplying by 7 and keeping the low byte runs through all 256 values once in two
        // blocks; i = 37 gives 259, stored as 3. The result is no valid EDID, which reformatting
        // does not ask for.
        for (std::size_t i = 0; i < edid.size(); ++i) edid[i] = static_cast<std::uint8_t>(i * 7);
        view.hexPrefix = false;
        view.text = ShowEdidText(edid, false);
        const std::string plain = view.text;

        view.hexPrefix = true;
        // The flag has to be set before the call: reformatting parses the text as it stands and
        // writes it again in the form the flag names.
        ReformatEditorText(view);
        EXPECT_EQ(view.text, ShowEdidText(edid, true));
        view.hexPrefix = false;
        ReformatEditorText(view);
        EXPECT_EQ(view.text, plain);
    }
}

TEST_F(Editor, DivDoublesA1080pTimingInItsDescriptorAndUncheckingRestoresTheImport) {
    const std::vector<std::uint8_t> edid = generated("1920x1080@60");
    importBytes(edid);
    const EdidFields original = fields;

    ApplyDiv(view, work, true, log);
    const EdidFields doubled = DecodeEdidFields(image);
    // 3840 is still within the 4095 a descriptor can hold, so the timing stays there and block 1
    // remains CTA-861.
    EXPECT_EQ(doubled.HActive, 3840);
    EXPECT_EQ(doubled.HBlank, 2 * original.HBlank);
    EXPECT_EQ(doubled.HFront, 2 * original.HFront);
    EXPECT_EQ(doubled.HSync, 2 * original.HSync);
    EXPECT_EQ(doubled.VActive, original.VActive);
    // With the horizontal total doubled and the rate and lines unchanged, the pixel clock doubles
    // as well.
    EXPECT_EQ(doubled.Refresh, original.Refresh);
    EXPECT_EQ(image[128], CtaExtensionTag);
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
    // Text and fields show the working image.
    EXPECT_EQ(shownBytes(), std::vector<std::uint8_t>(image.begin(), image.begin() + 256));
    EXPECT_EQ(fields, doubled);
    EXPECT_EQ(view.fields, ShowEdidFields(doubled));
    // "DIV" changes the image but not the snapshot, which is what makes the way back below
    // possible.
    EXPECT_TRUE(std::equal(edid.begin(), edid.end(), snapshot.begin()));

    ApplyDiv(view, work, false, log);
    EXPECT_TRUE(std::equal(edid.begin(), edid.end(), image.begin()));
    EXPECT_EQ(shownBytes(), edid);
    EXPECT_EQ(fields, original);
}

TEST_F(Editor, DivOnA2160pTimingPutsItIntoADisplayIdBlock) {
    // The template's width of 3840 doubles to 7680, past the 4095 of a descriptor, which is what
    // forces the DisplayID block.
    importBytes({EdidTemplate.begin(), EdidTemplate.end()});
    ApplyDiv(view, work, true, log);

    // The base block keeps its detailed timing; block 1 is the DisplayID
    // template carrying the doubled timing.
    EXPECT_TRUE(std::equal(EdidTemplate.begin() + 54, EdidTemplate.begin() + 72, image.begin() + 54));
    EXPECT_EQ(image[126], 1);
    EXPECT_TRUE(std::equal(DisplayIdTemplate.begin(), DisplayIdTemplate.begin() + 8, image.begin() + 128));
    EXPECT_TRUE(std::equal(DisplayIdTemplate.begin() + 28, DisplayIdTemplate.begin() + 126, image.begin() + 156));
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
    EXPECT_EQ(view.fields.HActive, "7680");
    EXPECT_EQ(view.fields.HBlank, "1120");
    EXPECT_EQ(view.fields.HFront, "352");
    EXPECT_EQ(view.fields.HSync, "176");
    EXPECT_EQ(view.fields.VActive, "2160");

    // The snapshot brings back the whole EDID, so the CTA-861 block that DisplayID had replaced
    // returns with the old timing.
    ApplyDiv(view, work, false, log);
    EXPECT_TRUE(std::equal(EdidTemplate.begin(), EdidTemplate.end(), image.begin()));
}

// A doubled timing whose clock leaves the detailed timing descriptor while
// its width still fits one would otherwise be written over the CTA-861 data
// under a DisplayID tag.
TEST_F(Editor, DivThatOnlyOutgrowsTheClockAlsoGetsAFreshDisplayIdBlock) {
    // The doubled timing has 4400 x 1125 x 144 = 712.8 MHz, beyond the 655.35 MHz of a
    // descriptor's 16-bit clock, while its width of 3840 still fits.
    importBytes(edidWithTiming(144));
    // The test needs this start: a CTA-861 block to be replaced, and the 144 Hz that survived the
    // import.
    ASSERT_EQ(image[128], CtaExtensionTag);
    ASSERT_EQ(fields.Refresh, 144);
    ApplyDiv(view, work, true, log);
    EXPECT_EQ(image[128], DisplayIdExtensionTag);
    EXPECT_TRUE(std::equal(DisplayIdTemplate.begin() + 28, DisplayIdTemplate.begin() + 126, image.begin() + 156));
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
    EXPECT_EQ(view.fields.HActive, "3840");
}

TEST_F(Editor, RefusedDivChangesNothing) {
    importBytes({EdidTemplate.begin(), EdidTemplate.end()});
    // 1,500,000,000 doubles to 3,000,000,000, past the 32-bit limit. 9,000,000 doubles to a width
    // that fits, but its clock is far beyond the 24 bits of a DisplayID timing.
    for (const char* hActive : {"1500000000", "9000000"}) {
        SCOPED_TRACE(hActive);
        EdidEditorView typed = view;
        typed.fields.HActive = hActive;
        const EdidEditorView before = typed;
        const EdidBuffer imageBefore = image;
        EXPECT_THROW(ApplyDiv(typed, work, true, log), EditorRefusal);
        EXPECT_EQ(typed, before);
        EXPECT_EQ(image, imageBefore);
    }
}

}  // namespace
}  // namespace cv1::edid
