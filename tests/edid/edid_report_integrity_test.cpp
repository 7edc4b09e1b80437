// The integrity findings the report makes itself: one damage each to an EDID
// the tool builds, and the finding (or the refusal) it must give.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "edid/edid_generation.h"
#include "edid/report/edid_report.h"

namespace {

using namespace cv1::edid;
using Bytes = std::vector<std::uint8_t>;

// A base block and a CTA-861 block with good checksums.
Bytes soundEdid() {
    const BuiltEdid built = BuildEdidImage(EdidChoice{"1920x1080@60", "", "", "", cv1::Model::Emulator, true});
    return Bytes(built.bytes.begin(), built.bytes.end());
}

void fixChecksum(Bytes& bytes, std::size_t block) {
    unsigned sum = 0;
    for (std::size_t i = block * 128; i < block * 128 + 127; ++i) sum += bytes[i];
    bytes[block * 128 + 127] = static_cast<std::uint8_t>(256 - sum % 256);
}

bool has(const EdidReport& report, FindingLevel level, int block, const std::string& words) {
    return std::any_of(report.findings.begin(), report.findings.end(), [&](const EdidFinding& f) {
        return f.level == level && f.block == block && f.text.find(words) != std::string::npos;
    });
}

struct Mutation {
    const char* name;
    std::function<void(Bytes&)> damage;
    FindingLevel level;
    int block;
    const char* words;  // in the finding's sentence
};

TEST(EdidReportIntegrity, EachDamageGivesItsFinding) {
    const Mutation mutations[] = {
        {"one header byte wrong", [](Bytes& b) { b[3] = 0xFE; fixChecksum(b, 0); }, FindingLevel::Failure, 0,
         "header reads 00 FF FF FE FF FF FF 00"},
        {"base block checksum", [](Bytes& b) { b[127] ^= 0x01; }, FindingLevel::Failure, 0, "checksum is"},
        {"extension checksum", [](Bytes& b) { b[255] ^= 0x40; }, FindingLevel::Failure, 1, "checksum is"},
        {"more extensions announced than present", [](Bytes& b) { b[126] = 2; fixChecksum(b, 0); },
         FindingLevel::Failure, WholeEdid, "announces 2 extension blocks but 1 whole is present; 128 bytes are missing"},
        {"extension block cut short", [](Bytes& b) { b.resize(200); }, FindingLevel::Failure, WholeEdid,
         "56 bytes are missing"},
        {"base block cut short", [](Bytes& b) { b.resize(100); }, FindingLevel::Failure, 0,
         "base block is cut short: 28 of its 128 bytes are missing"},
        {"block present but not announced", [](Bytes& b) { b[126] = 0; fixChecksum(b, 0); }, FindingLevel::Warning,
         WholeEdid, "128 bytes follow the 1 block"},
        {"trailing bytes", [](Bytes& b) { b.insert(b.end(), {1, 2, 3}); }, FindingLevel::Warning, WholeEdid,
         "3 bytes follow the 2 blocks"},
    };
    const EdidReport sound = BuildEdidReport(soundEdid());
    for (const Mutation& m : mutations) {
        SCOPED_TRACE(m.name);
        EXPECT_FALSE(has(sound, m.level, m.block, m.words)) << "the undamaged EDID has it already";
        Bytes bytes = soundEdid();
        m.damage(bytes);
        const EdidReport report = BuildEdidReport(bytes);
        EXPECT_TRUE(has(report, m.level, m.block, m.words));
        EXPECT_EQ(report.byteCount, bytes.size());
    }
}

TEST(EdidReportIntegrity, BytesWithoutAHeaderAreNoEdid) {
    const struct {
        const char* name;
        Bytes bytes;
        const char* words;
    } inputs[] = {
        {"nothing", {}, "holds 0 bytes, too few"},
        {"five bytes", {0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "holds 5 bytes, too few"},
        {"three header bytes wrong", [] { Bytes b = soundEdid(); b[1] = b[2] = b[3] = 0; return b; }(),
         "256 bytes starting with 00 00 00 00 FF FF FF 00 instead of the EDID header"},
        {"text", Bytes(300, 'x'), "300 bytes"},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        try {
            BuildEdidReport(input.bytes);
            ADD_FAILURE() << "taken as an EDID";
        } catch (const NotAnEdid& error) {
            EXPECT_NE(std::string(error.what()).find(input.words), std::string::npos) << error.what();
        }
    }
}

// The decode goes on past the damage: a broken checksum still shows what the
// block says.
TEST(EdidReportIntegrity, DamagedBlocksAreStillDecoded) {
    Bytes bytes = soundEdid();
    bytes[127] ^= 0x01;
    bytes[255] ^= 0x01;
    const EdidReport report = BuildEdidReport(bytes);
    ASSERT_EQ(report.blocks.size(), 2u);
    EXPECT_FALSE(report.blocks[0].checksumGood);
    EXPECT_FALSE(report.blocks[1].checksumGood);
    EXPECT_EQ(report.blocks[1].name, "CTA-861");
    const EdidReport sound = BuildEdidReport(soundEdid());
    ASSERT_FALSE(sound.timings.empty());
    ASSERT_EQ(report.timings.size(), sound.timings.size());
    for (std::size_t i = 0; i < sound.timings.size(); ++i) {
        EXPECT_EQ(TimingLine(report.timings[i]), TimingLine(sound.timings[i]));
    }
    EXPECT_EQ(report.field("Vendor & product", "Name"), sound.field("Vendor & product", "Name"));
    EXPECT_TRUE(report.hasFailures());
}

}  // namespace
