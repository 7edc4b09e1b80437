// The report of EDIDs libdisplay-info refuses, cuts short and repeats
// itself on: what it can still decode is shown, what it cannot is named, and
// nothing is made up from bytes the input lacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edid/libdisplay_info.h"
#include "edid/report/edid_report.h"
#include "edid/report/edid_report_text.h"
#include "edid_report_made_up.h"

namespace {

using namespace cv1::edid;
using namespace cv1::edid::made_up;

bool libraryRefuses(const Bytes& bytes) {
    di_info* info = di_info_parse_edid(bytes.data(), bytes.size());
    if (info) di_info_destroy(info);
    return info == nullptr;
}

std::vector<std::string> findingsWith(const EdidReport& report, const std::string& words) {
    std::vector<std::string> found;
    for (const EdidFinding& f : report.findings) {
        if (f.text.find(words) != std::string::npos) found.push_back(FindingText(f));
    }
    return found;
}

bool hasTiming(const EdidReport& report, TimingKind kind, const std::string& label) {
    return std::any_of(report.timings.begin(), report.timings.end(),
                       [&](const EdidTiming& t) { return t.kind == kind && t.label == label; });
}

std::string notDecoded(const EdidReport& report) {
    std::string text;
    for (const std::string& item : report.notDecoded) text += item + "\n";
    return text;
}

TEST(EdidReportMadeUp, AMalformedDataBlockCostsOnlyItself) {
    // An empty speaker allocation block, as a real monitor sends: the
    // library as we build it leaves the block out with a failure (unmended,
    // it refused the whole EDID; see patches/libdisplay-info).
    const Bytes bytes =
        withExtensions(baseBlock(), {ctaBlock({VideoData, EmptySpeakerAllocation, HdmiVendor, VideoCapability})});
    ASSERT_FALSE(libraryRefuses(bytes));

    const EdidReport report = BuildEdidReport(bytes);
    EXPECT_TRUE(hasTiming(report, TimingKind::Detailed, "DTD 1"));
    EXPECT_TRUE(hasTiming(report, TimingKind::Vic, "VIC  16"));
    EXPECT_TRUE(hasTiming(report, TimingKind::Vic, "HDMI VIC 3"));
    EXPECT_EQ(report.field("Range limits", "Vertical"), "50-76 Hz");
    EXPECT_EQ(report.field("CTA-861", "HDMI source physical address"), "3.0.0.0");
    EXPECT_NE(report.field("CTA-861", "Video capability"), "");
    const std::vector<std::string> failure = findingsWith(report, "Speaker Allocation Data Block");
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_NE(failure[0].find("failure, block 1"), std::string::npos) << failure[0];
    EXPECT_NE(failure[0].find("length 0"), std::string::npos) << failure[0];
    EXPECT_EQ(notDecoded(report), "block 1: Speaker Allocation Data Block at 0x08\n");
}

// The library drops such a block without a word; the report says why, and
// still shows what the bytes say (the HDMI block).
TEST(EdidReportMadeUp, ACtaBlockWithItsTimingOffsetOutsideIsNamed) {
    Bytes cta = ctaBlock({HdmiVendor});
    cta[2] = 0x02;
    const EdidReport report = BuildEdidReport(withExtensions(baseBlock(), {cta}));
    const std::vector<std::string> refusal = findingsWith(report, "cannot read this block");
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_NE(refusal[0].find("block 1: libdisplay-info cannot read this block (its detailed timing offset 0x02 lies "
                              "outside the block)"),
              std::string::npos)
        << refusal[0];
    EXPECT_EQ(report.field("CTA-861", "HDMI source physical address"), "3.0.0.0");
}

TEST(EdidReportMadeUp, ABaseBlockTheLibraryRefusesLeavesTheExtensionsShown) {
    Bytes bytes = withExtensions(baseBlock(), {ctaBlock({VideoData, HdmiVendor})});
    bytes[18] = 2;  // EDID 2.0, which the library does not read
    fixChecksums(bytes);
    ASSERT_TRUE(libraryRefuses(bytes));

    const EdidReport report = BuildEdidReport(bytes);
    EXPECT_EQ(findingsWith(report, "cannot read the base block (EDID version 2.4)").size(), 1u);
    EXPECT_FALSE(hasTiming(report, TimingKind::Detailed, "DTD 1"));
    EXPECT_TRUE(hasTiming(report, TimingKind::Vic, "VIC  95"));
    EXPECT_EQ(report.field("CTA-861", "HDMI max TMDS clock"), "340 MHz");
    EXPECT_NE(notDecoded(report).find("block 0: the base block"), std::string::npos);
}

// Cut at: inside descriptor 1, inside the chromaticity, inside the vendor
// and product bytes.
TEST(EdidReportMadeUp, ACutBaseBlockIsDescribedOnlyFromItsBytes) {
    struct Cut {
        std::size_t size;
        bool identity, basic, color;
        const char* cutDescriptor;  // in the not-decoded list, or ""
    };
    const Cut cuts[] = {
        {64, true, true, true, "block 0: descriptor 1, cut off after 10 of its 18 bytes"},
        {30, true, true, false, ""},
        {12, false, false, false, ""},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE("cut to " + std::to_string(cut.size) + " bytes");
        Bytes bytes = baseBlock();
        bytes.resize(cut.size);
        const EdidReport report = BuildEdidReport(bytes);
        EXPECT_EQ(findingsWith(report, "base block is cut short").size(), 1u);
        // The descriptors are missing: no timing, limits or name from them,
        // and no finding that they lack something.
        EXPECT_TRUE(report.timings.empty()) << TimingLine(report.timings.front());
        EXPECT_EQ(report.field("Range limits", "Type"), "");
        EXPECT_TRUE(findingsWith(report, "requires").empty());
        EXPECT_TRUE(findingsWith(report, "range limits descriptor").empty());
        EXPECT_EQ(report.field("Vendor & product", "Manufacturer") != "", cut.identity);
        EXPECT_EQ(report.field("Basic display parameters", "Input") != "", cut.basic);
        EXPECT_EQ(report.field("Chromaticity", "Red") != "", cut.color);
        EXPECT_NE(notDecoded(report).find(cut.cutDescriptor), std::string::npos) << notDecoded(report);
        // Only the integrity findings speak of a cut block: the library's
        // would be about the zeros in place of the missing bytes.
        for (const EdidFinding& f : report.findings) EXPECT_EQ(f.text.find("reserved"), std::string::npos) << f.text;
        const std::vector<ReportLine> lines = EdidReportLines(report);
        const std::string blockLine = "Block 0: Base EDID, cut short after " + std::to_string(cut.size) + " of its 128 bytes";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const ReportLine& l) { return l.text == blockLine; }));
    }
}

TEST(EdidReportMadeUp, ACutExtensionBlockIsNamedNotDecoded) {
    Bytes bytes = withExtensions(baseBlock(), {ctaBlock({VideoData, HdmiVendor})});
    bytes.resize(200);
    const EdidReport report = BuildEdidReport(bytes);
    EXPECT_EQ(notDecoded(report), "block 1: cut off after 72 of its 128 bytes\n");
    EXPECT_TRUE(hasTiming(report, TimingKind::Detailed, "DTD 1"));
    EXPECT_FALSE(hasTiming(report, TimingKind::Vic, "VIC  16"));
    EXPECT_EQ(report.field("CTA-861", "Revision"), "");
}

TEST(EdidReportMadeUp, EachFindingIsSaidOnce) {
    Bytes bytes = baseBlock();
    for (std::size_t at : {90u, 108u}) bytes[at + 3] = 0x20;  // a descriptor tag no standard defines
    fixChecksums(bytes);
    di_info* info = di_info_parse_edid(bytes.data(), bytes.size());
    ASSERT_NE(info, nullptr);
    const std::string messages = di_info_get_failure_msg(info) ? di_info_get_failure_msg(info) : "";
    di_info_destroy(info);
    ASSERT_NE(messages.find("Unknown Type 0x20."), messages.rfind("Unknown Type 0x20.")) << "the library says it once";

    EXPECT_EQ(findingsWith(BuildEdidReport(bytes), "Unknown Type 0x20.").size(), 1u);
}

TEST(EdidReportMadeUp, TheClosingLineNamesWhatIsNotDecoded) {
    const Bytes dolby = {0xE6, 0x01, 0x46, 0xD0, 0x00, 0x44, 0x03};  // a Dolby vendor video block
    Bytes unknownBlock(128, 0);
    unknownBlock[0] = 0x20;
    const EdidReport report =
        BuildEdidReport(withExtensions(baseBlock(), {ctaBlock({VideoData, VideoCapability, dolby}), unknownBlock}));
    EXPECT_EQ(notDecoded(report),
              "block 1: Vendor-Specific Video Data Block (Dolby) at 0x0B\n"
              "block 2: the whole Unknown (tag 0x20) block\n");
    const std::vector<ReportLine> lines = EdidReportLines(report);
    ASSERT_GE(lines.size(), 2u);
    const ReportLine& closing = lines[lines.size() - 2];
    EXPECT_EQ(closing.kind, ReportLineKind::NotDecoded);
    EXPECT_EQ(closing.text, "Not decoded: block 1: Vendor-Specific Video Data Block (Dolby) at 0x0B; "
                            "block 2: the whole Unknown (tag 0x20) block.");

    const std::vector<ReportLine> sound = EdidReportLines(BuildEdidReport(baseBlock()));
    EXPECT_TRUE(std::none_of(sound.begin(), sound.end(),
                             [](const ReportLine& l) { return l.kind == ReportLineKind::NotDecoded; }));
}

}  // namespace
