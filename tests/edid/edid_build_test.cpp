// Timings computed for `edid build`, where each goes, and what is refused.

#include <gtest/gtest.h>

#include <optional>

#include "converter/model_description.h"
#include "edid/edid_build.h"
#include "edid/report/edid_report.h"
#include "vocabulary/input_error.h"

namespace cv1::edid {
namespace {

// A word is width x height @ rate, with an optional colon and method. Without the suffix the
// method is Standard.
TEST(TimingWord, TakesSizeRateAndMethodAndRefusesTheRest) {
    const TimingRequest r = ParseTimingWord("2560x1440@143.856:rb2");
    EXPECT_EQ(r.width, 2560);
    EXPECT_EQ(r.height, 1440);
    EXPECT_DOUBLE_EQ(r.refreshHz, 143.856);
    EXPECT_EQ(r.method, TimingMethod::CvtRb2);
    EXPECT_EQ(ParseTimingWord("1280x720@60:vic").method, TimingMethod::Vic);
    EXPECT_EQ(ParseTimingWord("1920x1080@60").method, TimingMethod::Standard);
    // Some words lack a part, name an unknown method, or carry a sign, a blank, an exponent or a
    // fourth decimal. The others are out of range: 32x32, a width of 20000, rates of 0 and 2000.
    // 16384x16384@1000 does parse, and is refused only by the build below.
    for (const char* bad : {"", "1920x1080", "1920@60", "x1080@60", "1920x1080@", "1920x1080@60:gtf", "1920x1080@60.1234",
                            "-1920x1080@60", "1920 x1080@60", "32x32@60", "20000x1080@60", "1920x1080@0", "1920x1080@2000",
                            "1920x1080@60:", "1e3x1080@60"}) {
        EXPECT_THROW(ParseTimingWord(bad), InputError) << bad;
    }
}

// The published values of each table and formula.
TEST(TimingComputation, MatchesTheTablesAndVesaFormulas) {
    struct Case {
        const char* word;
        std::int64_t clockHz;
        int hTotal, vTotal;
        std::uint8_t vic;
    };
    // Clock, totals and rate hang together: 2200 x 1125 x 60 is exactly 148,500,000 Hz. CVT rounds
    // its clock to a step, so 173,000,000 / (2576 x 1120) gives about 59.96 Hz. vic is 0 for the
    // CVT rows although 1080p60 has a code, because their blanking differs from that of VIC 16.
    const Case cases[] = {
        {"1920x1080@60", 148'500'000, 2200, 1125, 16},      // DMT 0x52, the same as VIC 16
        {"1280x720@60:vic", 74'250'000, 1650, 750, 4},
        {"3840x2160@60:vic", 594'000'000, 4400, 2250, 97},
        {"1920x1080@60:cvt", 173'000'000, 2576, 1120, 0},
        {"1920x1080@60:rb", 138'500'000, 2080, 1111, 0},
        {"1920x1080@60:rb2", 133'320'000, 2000, 1111, 0},
        {"1024x768@60:dmt", 65'000'000, 1344, 806, 0},
    };
    for (const Case& c : cases) {
        const BuiltTiming t = ComputeTiming(ParseTimingWord(c.word));
        EXPECT_EQ(t.pixelClockHz, c.clockHz) << c.word;
        EXPECT_EQ(t.hTotal(), c.hTotal) << c.word;
        EXPECT_EQ(t.vTotal(), c.vTotal) << c.word;
        EXPECT_EQ(t.vic, c.vic) << c.word;
    }
    // CVT reduced blanking sends +H -V, full CVT -H +V.
    EXPECT_TRUE(ComputeTiming(ParseTimingWord("1920x1080@60:rb")).hSyncPositive);
    EXPECT_FALSE(ComputeTiming(ParseTimingWord("1920x1080@60:rb")).vSyncPositive);
    EXPECT_FALSE(ComputeTiming(ParseTimingWord("1920x1080@60:cvt")).hSyncPositive);
}

TEST(TimingComputation, RefusesWhatItsMethodHasNoTimingFor) {
    // 1366 is no multiple of the 8-pixel cell these two CVT methods count in (1366 / 8 = 170.75);
    // 1234x567 is in neither table.
    for (const char* word : {"1366x768@60:cvt", "1366x768@60:rb", "1234x567@60:vic", "1234x567@60:dmt"}) {
        EXPECT_THROW(ComputeTiming(ParseTimingWord(word)), InputError) << word;
    }
}

// Keeps the order of the words: placements come back in that order, and the first timing is the
// preferred one.
EdidBuildRequest request(std::initializer_list<const char*> words) {
    EdidBuildRequest r;
    for (const char* w : words) r.timings.push_back(ParseTimingWord(w));
    return r;
}

TEST(EdidBuild, PlacesEachTimingWhereItFits) {
    // 7680 exceeds the 12-bit width of a detailed timing descriptor (at most 4095), so this timing
    // needs DisplayID.
    EdidBuildRequest r = request({"7680x4320@60:rb2", "1920x1080@60", "1280x720@60:vic"});
    const BuiltEdidBlocks built = BuildEdidFromRequest(r);
    ASSERT_EQ(built.bytes.size(), 384u);  // base, CTA-861 for the VIC, DisplayID for the 8K timing
    EXPECT_EQ(built.placements[0].where, "DisplayID, preferred");
    EXPECT_EQ(built.placements[1].where, "VIC 16");  // a CTA-861 format takes no descriptor
    EXPECT_EQ(built.placements[2].where, "VIC 4");
    EXPECT_EQ(built.bytes[128], 0x02);
    EXPECT_EQ(built.bytes[256], 0x70);
    // The DisplayID timing: 2068.66 MHz stored as units of 10 kHz less one, preferred.
    EXPECT_EQ(built.bytes[256 + 5 + 15 + 3] | built.bytes[256 + 24] << 8 | built.bytes[256 + 25] << 16, 206866 - 1);
    EXPECT_EQ(built.bytes[256 + 26] & 0x80, 0x80);
}

TEST(EdidBuild, RefusesWhatCannotBeMadeSound) {
    struct Case {
        const char* why;
        EdidBuildRequest request;
        // Text the message must contain. An empty one is found in any message, so such a row
        // checks only the fix.
        const char* says;
        // The choice to change, for the front end to word; none where the
        // input itself is at fault.
        std::optional<BuildFix> fix = std::nullopt;
    };
    // The request is taken by value, so a row changes its own copy.
    auto with = [](EdidBuildRequest r, auto change) {
        change(r);
        return r;
    };
    // The two 1080p60 words differ in method but compute to the same DMT timing, hence "same
    // timing". The name has 14 characters against a limit of 13. The DisplayID clock has 24 bits
    // in units of 10 kHz, about 167,772 MHz, while 16384 x 16384 x 1000 is 268,435 MHz before any
    // blanking.
    const Case cases[] = {
        {"no timing", EdidBuildRequest{}, "", BuildFix::GiveATiming},
        {"a timing twice", request({"1920x1080@60", "1920x1080@60:dmt"}), "same timing"},
        {"name too long", with(request({"1920x1080@60"}), [](auto& r) { r.name = "Fourteen chars"; }), "at most 13"},
        {"size in one direction", with(request({"1920x1080@60"}), [](auto& r) { r.widthMm = 500; }), "",
         BuildFix::SizeInRange},
        {"HDMI at 6 bits", with(request({"1920x1080@60"}), [](auto& r) {
             r.videoInterface = VideoInterface::Hdmi;
             r.bitsPerColour = 6;
         }), "HDMI sends at least 8 bits a colour", BuildFix::MoreBitsOrDisplayPort},
        {"HDR at 8 bits", with(request({"1920x1080@60"}), [](auto& r) {
             r.hdr = true;
             r.bitsPerColour = 8;
         }), "HDR needs at least 10 bits a colour", BuildFix::MoreBitsOrNoHdr},
        {"HDMI beyond 600 MHz", with(request({"7680x4320@60:rb2"}), [](auto& r) { r.videoInterface = VideoInterface::Hdmi; }),
         "600 MHz", BuildFix::DisplayPortOrSlowerTiming},
        {"three blocks on the DP Split", with(request({"7680x4320@60:rb2"}), [](auto& r) {
             // Audio needs a CTA-861 block beside the base and DisplayID blocks: 3 x 128 = 384
             // bytes, more than the Split's 256.
             r.audio = true;
             r.model = Model::Split;
         }), "256 bytes", BuildFix::FewerBlocksOrRoomierModel},
        {"a clock beyond a DisplayID timing's", request({"16384x16384@1000:rb2"}), "167772 MHz"},
        {"more timings than the blocks hold",
         request({"7680x4320@60:rb2", "7680x4320@50:rb2", "7680x4320@30:rb2", "5120x2880@60:rb2", "5120x2880@50:rb2",
                  "5120x1440@240:rb2"}),
         "Too many timings", BuildFix::FewerTimings},
    };
    // BuildRefusal is an InputError that also carries a fix, so its handler must come first or the
    // general one would take it.
    for (const Case& c : cases) {
        try {
            BuildEdidFromRequest(c.request);
            ADD_FAILURE() << c.why << " was built";
        } catch (const BuildRefusal& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
            // Wrapped in an optional, the fix also fails to match a row that expects none.
            EXPECT_EQ(std::optional(e.fix()), c.fix) << c.why;
            // The model offered instead holds what this one cannot.
            if (e.fix() == BuildFix::FewerBlocksOrRoomierModel) {
                EXPECT_GT(Describe(e.roomier()).edidAreaBytes, Describe(c.request.model).edidAreaBytes) << c.why;
            }
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.why << ": " << e.what();
            EXPECT_FALSE(c.fix) << c.why << " was refused without a choice to change";
        }
    }
}

TEST(EdidBuild, FitsTheDpSplitWhereItCan) {
    // One DisplayID extension and no CTA-861 block, so 2 x 128 bytes are enough.
    EdidBuildRequest r = request({"5120x1440@240:rb2"});
    r.bitsPerColour = 10;
    r.model = Model::Split;
    const BuiltEdidBlocks built = BuildEdidFromRequest(r);
    EXPECT_EQ(built.bytes.size(), 256u);
    EXPECT_FALSE(BuildEdidReport(built.bytes).hasFailures());
    // 0xB5 is 1 011 0101 in binary: the digital bit, the depth code 3 for 10 bits, and the
    // interface code 5.
    EXPECT_EQ(built.bytes[20], 0xB5);  // digital, 10 bits, DisplayPort
}

}  // namespace
}  // namespace cv1::edid
