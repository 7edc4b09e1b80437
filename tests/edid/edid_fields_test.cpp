#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "edid/edid_checksums.h"
#include "edid/edid_fields.h"
#include "edid/edid_generation.h"
#include "edid/edid_templates.h"
#include "edid/monitor_name.h"

namespace cv1::edid {
namespace {

using Image = std::array<std::uint8_t, 256>;

Image displayId7680x4320() {
    return BuildEdidImage(EdidChoice{"7680x4320@30", "", "", "", Model::Emulator, true}).bytes;
}

struct Timing {
    int pixelClock, refresh, hTotal, hActive, hBlank, hFront, hSync, vTotal, vActive, vBlank, vFront, vSync;
};

Timing timingOf(const EdidFields& f) {
    return {f.PixelClock, f.Refresh, f.HTotal, f.HActive, f.HBlank, f.HFront, f.HSync,
            f.VTotal,     f.VActive, f.VBlank, f.VFront,  f.VSync};
}

bool operator==(const Timing& a, const Timing& b) {
    return std::tie(a.pixelClock, a.refresh, a.hTotal, a.hActive, a.hBlank, a.hFront, a.hSync, a.vTotal, a.vActive,
                    a.vBlank, a.vFront, a.vSync) == std::tie(b.pixelClock, b.refresh, b.hTotal, b.hActive, b.hBlank,
                                                             b.hFront, b.hSync, b.vTotal, b.vActive, b.vBlank,
                                                             b.vFront, b.vSync);
}

std::ostream& operator<<(std::ostream& out, const Timing& t) {
    return out << t.pixelClock << " @" << t.refresh << " H " << t.hTotal << "/" << t.hActive << "/" << t.hBlank << "/"
               << t.hFront << "/" << t.hSync << " V " << t.vTotal << "/" << t.vActive << "/" << t.vBlank << "/"
               << t.vFront << "/" << t.vSync;
}

TEST(DecodeEdidFields, KnownImages) {
    const struct {
        const char* what;
        Image image;
        Timing timing;
        int version, depth, interface, format, srgb, tag;
        const char* name;
    } cases[] = {
        {"template", EdidTemplate, {59400, 60, 4400, 3840, 560, 176, 88, 2250, 2160, 90, 8, 10}, 1, 7, 6, 3, 1, 0x02,
         "DisplayPort4K"},
        // DisplayID values come out as stored, one below the real ones.
        {"7680x4320@30", displayId7680x4320(), {104499, 30, 7838, 7679, 159, 47, 31, 4441, 4319, 122, 2, 9}, 1, 7, 6,
         3, 1, 0x70, "DisplayPort4K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EdidFields f = DecodeEdidFields(c.image);
        EXPECT_EQ(timingOf(f), c.timing);
        EXPECT_EQ(f.VersionIndex, c.version);
        EXPECT_EQ(f.ColorDepthIndex, c.depth);
        EXPECT_EQ(f.InterfaceIndex, c.interface);
        EXPECT_EQ(f.ColorFormatIndex, c.format);
        EXPECT_EQ(f.Srgb, c.srgb);
        EXPECT_EQ(f.ExtensionTag, c.tag);
        EXPECT_EQ(f.Name, c.name);
    }
}

TEST(DecodeEdidFields, DisplayIdBlockCountsOnlyAsTheSingleExtension) {
    Image image = displayId7680x4320();
    image[126] = 2;
    const EdidFields f = DecodeEdidFields(image);
    EXPECT_EQ(f.HActive, 3840);  // the base block's descriptor
    EXPECT_EQ(f.PixelClock, 59400);
    EXPECT_EQ(f.ExtensionTag, 0x70);
}

TEST(DecodeEdidFields, ZeroTotalGivesRefreshZero) {
    Image dtd{};
    dtd[54] = 0x10;  // a clock but no timing
    EXPECT_EQ(DecodeEdidFields(dtd).Refresh, 0);
    Image displayId{};
    displayId[126] = 1;
    displayId[128] = 0x70;
    displayId[136] = 0x10;
    EXPECT_EQ(DecodeEdidFields(displayId).Refresh, 0);
}

TEST(DecodeEdidFields, HeaderCodesWithoutItemAreKept) {
    Image image = EdidTemplate;
    image[19] = 2;     // below revision 3: taken as is
    image[20] = 0x7B;  // analog bit clear, depth 7, interface 11
    const EdidFields f = DecodeEdidFields(image);
    EXPECT_EQ(f.VersionIndex, 2);
    EXPECT_EQ(f.ColorDepthIndex, 7);
    EXPECT_EQ(f.InterfaceIndex, 11);
    const EdidFieldTexts shown = ShowEdidFields(f);
    EXPECT_EQ(shown.VersionIndex, -1);
    EXPECT_EQ(shown.InterfaceIndex, -1);
    EXPECT_EQ(shown.ColorDepthIndex, 7);
}

TEST(ReadMonitorName, FromTheFirstNameDescriptor) {
    const auto withName = [](std::size_t at, std::initializer_list<std::uint8_t> text) {
        Image image = EdidTemplate;
        std::fill(image.begin() + 90, image.begin() + 108, 0x00);  // drop the template's name
        const std::uint8_t header[] = {0, 0, 0, 0xFC, 0};
        std::copy(std::begin(header), std::end(header), image.begin() + at);
        std::fill(image.begin() + at + 5, image.begin() + at + 18, 0x20);
        std::copy(text.begin(), text.end(), image.begin() + at + 5);
        return image;
    };
    EXPECT_EQ(ReadMonitorName(EdidTemplate), "DisplayPort4K");
    EXPECT_EQ(ReadMonitorName(withName(108, {0x41, 0x42, 0x0A})), "AB");
    EXPECT_EQ(ReadMonitorName(withName(54, {0x0A, 0x41})), "");
    EXPECT_EQ(ReadMonitorName(withName(72, {0x41, 0x7F, 0x42})), "A");  // stops at a non-printable byte
    Image nameless = EdidTemplate;
    nameless[93] = 0xFE;
    EXPECT_EQ(ReadMonitorName(nameless), "");
}

TEST(ShowEdidFields, DisplayRule) {
    const EdidFieldTexts plain = ShowEdidFields(DecodeEdidFields(EdidTemplate));
    EXPECT_EQ(plain.PixelClock, "594.00MHz");
    EXPECT_EQ(plain.HTotal, "4400");
    EXPECT_EQ(plain.VSync, "10");
    EXPECT_EQ(plain.ColorFormatIndex, 3);
    EXPECT_TRUE(plain.Srgb);

    const EdidFieldTexts displayId = ShowEdidFields(DecodeEdidFields(displayId7680x4320()));
    const std::vector<std::string> shown = {displayId.PixelClock, displayId.Refresh, displayId.HTotal,
                                            displayId.HActive,    displayId.HBlank,  displayId.HFront,
                                            displayId.HSync,      displayId.VTotal,  displayId.VActive,
                                            displayId.VBlank,     displayId.VFront,  displayId.VSync};
    const std::vector<std::string> expected = {"1044.99MHz", "30",   "7838", "7680", "160", "48",
                                               "32",         "4442", "4320", "122",  "2",   "10"};
    EXPECT_EQ(shown, expected);
}

EdidFieldTexts boxes(const char* hActive, const char* hBlank, const char* vActive, const char* vBlank,
                     const char* refresh) {
    EdidFieldTexts t;
    t.PixelClock = "594.00MHz";
    t.HTotal = "1";
    t.VTotal = "1";
    t.HActive = hActive;
    t.HBlank = hBlank;
    t.HFront = "88";
    t.HSync = "44";
    t.VActive = vActive;
    t.VBlank = vBlank;
    t.VFront = "4";
    t.VSync = "5";
    t.Refresh = refresh;
    t.VersionIndex = 1;
    t.ColorDepthIndex = 2;
    t.InterfaceIndex = 5;
    t.ColorFormatIndex = 0;
    t.Srgb = true;
    t.Name = "X";
    return t;
}

TEST(ReadEdidFields, CompletesTotalsAndClock) {
    std::ostringstream out;
    const EdidFields f = ReadEdidFields(boxes("1920", "280", "1080", "45", "60"), 0x02, out);
    EXPECT_EQ(timingOf(f), (Timing{14850, 60, 2200, 1920, 280, 88, 44, 1125, 1080, 45, 4, 5}));
    EXPECT_EQ(f.ExtensionTag, 0x02);
    EXPECT_EQ(f.InterfaceIndex, 5);
    EXPECT_EQ(f.Srgb, 1);
    EXPECT_EQ(out.str(), "Flag128=02; PClk=14850\r\n");
}

TEST(ReadEdidFields, TimingBeyondADescriptorIsMarkedAndMadeEven) {
    std::ostringstream out;
    const EdidFields f = ReadEdidFields(boxes("1920", "280", "1080", "45", "144"), 0x02, out);
    // Totals are tested as computed: 1125 is odd and becomes 1126.
    EXPECT_EQ(timingOf(f), (Timing{35640, 144, 2200, 1920, 280, 88, 44, 1126, 1080, 46, 4, 6}));
    EXPECT_EQ(f.ExtensionTag, 0x70);
    EXPECT_EQ(out.str(), "Flag128=70; PClk=35640\r\n");

    // Each limit alone is enough; negative numbers compare as large ones.
    for (auto texts : {boxes("4096", "0", "1", "0", "1"), boxes("1", "0", "4096", "0", "1"),
                       boxes("1", "0", "1", "0", "121"), boxes("-2", "0", "1", "0", "1"),
                       boxes("4000", "400", "2000", "100", "65")}) {
        EXPECT_EQ(ReadEdidFields(texts, 0x02, out).ExtensionTag, 0x70) << texts.HActive << " " << texts.Refresh;
    }
    EXPECT_EQ(ReadEdidFields(boxes("4095", "0", "100", "0", "120"), 0x02, out).ExtensionTag, 0x02);
}

TEST(ReadEdidFields, RefusesNumbersTooLargeToComputeWith) {
    std::ostringstream out;
    for (auto texts : {boxes("2147483647", "2147483647", "1080", "45", "60"),
                       boxes("99999999999", "0", "1", "0", "1"),
                       boxes("100000", "100000", "100000", "0", "100000")}) {
        EXPECT_THROW(ReadEdidFields(texts, 0x02, out), std::invalid_argument) << texts.HActive;
    }
    EXPECT_EQ(out.str(), "");
}

TEST(EncodeEdidFields, DescriptorFormIntoTheTemplate) {
    std::ostringstream out;
    const EdidFields f = ReadEdidFields(boxes("1920", "280", "1080", "45", "60"), 0x02, out);
    Image image = EdidTemplate;
    EncodeEdidFields(image, f, out);
    EXPECT_EQ(out.str(), "Flag128=02; PClk=14850\r\nbuff[128]=02; pclk=14850\r\n");
    EXPECT_EQ(image[128], 0x02);
    EXPECT_EQ(image[19], 4);
    EXPECT_EQ(image[20], 0xA5);  // digital, 8 bit, DisplayPort
    EXPECT_EQ(image[24], 0x3E & ~0x18);
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
    const EdidFields back = DecodeEdidFields(image);
    EXPECT_EQ(timingOf(back), (Timing{14850, 60, 2200, 1920, 280, 88, 44, 1125, 1080, 45, 4, 5}));
    EXPECT_TRUE(std::equal(image.begin() + 66, image.begin() + 72, EdidTemplate.begin() + 66));
}

TEST(EncodeEdidFields, UnchangedTemplateFieldsGiveTheSameImage) {
    std::ostringstream out;
    const EdidFields decoded = DecodeEdidFields(EdidTemplate);
    const EdidFields typed = ReadEdidFields(ShowEdidFields(decoded), decoded.ExtensionTag, out);
    Image image = EdidTemplate;
    EncodeEdidFields(image, typed, out);
    EXPECT_EQ(image, EdidTemplate);
}

TEST(EncodeEdidFields, DisplayIdRoundTripKeepsTheStoredValues) {
    std::ostringstream out;
    const Image original = displayId7680x4320();
    const EdidFields decoded = DecodeEdidFields(original);
    const EdidFields typed = ReadEdidFields(ShowEdidFields(decoded), decoded.ExtensionTag, out);
    Image image = original;
    EncodeEdidFields(image, typed, out);
    // The shown values are the stored ones plus one where they were odd, so
    // the stored fields come back; the clock is recomputed from the totals.
    const EdidFields back = DecodeEdidFields(image);
    EXPECT_EQ(back.HActive, 7679);
    EXPECT_EQ(back.VBlank, 121);  // 122 was even, shown as 122, stored as 121
    EXPECT_EQ(back.PixelClock, 7840 * 4442 * 30 / 10000);
    EXPECT_EQ(image[128], 0x70);
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
}

TEST(EncodeEdidFields, DisplayIdSizesStayWithinTheirSixteenBits) {
    std::ostringstream out;
    Image original = displayId7680x4320();
    // Sync widths stored as 0 are shown as 0 and must not come back as 65535.
    for (std::size_t at : {146, 147, 154, 155}) original[at] = 0;
    FixEdidChecksums(original);
    const EdidFields decoded = DecodeEdidFields(original);
    Image image = original;
    EncodeEdidFields(image, ReadEdidFields(ShowEdidFields(decoded), decoded.ExtensionTag, out), out);
    EXPECT_EQ(image[146] | (image[147] << 8), 0);
    EXPECT_EQ(image[154] | (image[155] << 8), 0);

    for (const std::int32_t unfit : {65537, -2}) {
        EdidFields f = decoded;
        f.HFront = unfit;
        Image refused = original;
        EXPECT_THROW(EncodeEdidFields(refused, f, out), std::invalid_argument) << unfit;
        EXPECT_EQ(refused, original) << unfit;
    }
}

TEST(EncodeEdidFields, WideTimingTurnsBlock1IntoDisplayId) {
    std::ostringstream out;
    Image image = EdidTemplate;
    std::copy(DisplayIdTemplate.begin(), DisplayIdTemplate.end(), image.begin() + 128);
    EdidFields f = DecodeEdidFields(EdidTemplate);
    f.HActive = 7680;
    f.HBlank = 160;
    EncodeEdidFields(image, f, out);
    EXPECT_EQ(image[126], 1);
    EXPECT_EQ(image[128], 0x70);
    EXPECT_EQ(image[140] | (image[141] << 8), 7679);
    EXPECT_EQ(image[144] | (image[145] << 8), 175);
    EXPECT_TRUE(std::equal(image.begin() + 54, image.begin() + 72, EdidTemplate.begin() + 54));
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
    EXPECT_EQ(out.str(), "buff[128]=70; pclk=" + std::to_string((2160 + 90) * (7680 + 160) * 60 / 10000) + "\r\n");
}

TEST(EncodeEdidFields, NoSelectionIsEncodedAsMinusOne) {
    std::ostringstream out;
    Image image = EdidTemplate;
    EdidFields f = DecodeEdidFields(image);
    f.VersionIndex = -1;
    f.InterfaceIndex = -1;
    EncodeEdidFields(image, f, out);
    EXPECT_EQ(image[19], 2);
    EXPECT_EQ(image[20], 0xFF);
}

TEST(EncodeEdidFields, ClockBeyondTheDisplayIdFieldLeavesTheImageAlone) {
    std::ostringstream out;
    Image image = EdidTemplate;
    EdidFields f = DecodeEdidFields(image);
    f.HActive = 65535;
    f.VActive = 65535;
    f.Refresh = 1000;
    EXPECT_THROW(EncodeEdidFields(image, f, out), std::invalid_argument);
    f = DecodeEdidFields(image);
    f.Refresh = -60;
    EXPECT_THROW(EncodeEdidFields(image, f, out), std::invalid_argument);
    EXPECT_EQ(image, EdidTemplate);
    EXPECT_EQ(out.str(), "");
}

// A detailed timing whose clock is 0 reads as a display descriptor, so the
// next decode would find a name or a range where the timing was.
TEST(EncodeEdidFields, AZeroClockIsRefusedRatherThanTurningTheTimingIntoADescriptor) {
    std::ostringstream out;
    for (const std::int32_t refresh : {0, 1}) {
        SCOPED_TRACE(refresh);
        Image image = EdidTemplate;
        EdidFields f = DecodeEdidFields(image);
        f.HActive = 16;
        f.HBlank = 0;
        f.VActive = 16;
        f.VBlank = 0;
        f.Refresh = refresh;  // 256 pixels a second: under one 10 kHz step
        EXPECT_THROW(EncodeEdidFields(image, f, out), std::invalid_argument);
        EXPECT_EQ(image, EdidTemplate);
    }
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace cv1::edid
