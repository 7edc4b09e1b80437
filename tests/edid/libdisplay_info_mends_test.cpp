// The faults mended in libdisplay-info (patches/libdisplay-info), each shown
// by the smallest EDID that has it, through the library's own interface. The
// reads past the data, the leaks and the overflowing shifts show in the asan
// stage, which builds the library with the sanitizers; the rest show in any
// build.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edid/libdisplay_info.h"
#include "edid/report/edid_report.h"
#include "extension_blocks.h"

namespace {

using namespace cv1::edid;
using blocks::Bytes;

using Info = std::unique_ptr<di_info, decltype(&di_info_destroy)>;

Info parse(const Bytes& edid) { return Info(di_info_parse_edid(edid.data(), edid.size()), di_info_destroy); }

std::string failures(const di_info& info) {
    const char* text = di_info_get_failure_msg(&info);
    return text ? text : "";
}

const di_edid_ext* extension(const di_info& info, std::size_t index) {
    const di_edid_ext* const* exts = di_edid_get_extensions(di_info_get_edid(&info));
    for (std::size_t i = 0; exts[i]; ++i) {
        if (i == index) return exts[i];
    }
    return nullptr;
}

std::vector<const di_displayid_data_block*> displayIdBlocks(const di_info& info, std::size_t ext) {
    std::vector<const di_displayid_data_block*> found;
    const di_edid_ext* e = extension(info, ext);
    const di_displayid* displayid = e ? di_edid_ext_get_displayid(e) : nullptr;
    if (!displayid) return found;
    for (const di_displayid_data_block* const* b = di_displayid_get_data_blocks(displayid); *b; ++b)
        found.push_back(*b);
    return found;
}

std::vector<int> ctaVics(const di_info& info) {
    std::vector<int> vics;
    const di_edid_ext* e = extension(info, 0);
    const di_edid_cta* cta = e ? di_edid_ext_get_cta(e) : nullptr;
    if (!cta) return vics;
    for (const di_cta_data_block* const* b = di_edid_cta_get_data_blocks(cta); *b; ++b) {
        if (di_cta_data_block_get_tag(*b) != DI_CTA_DATA_BLOCK_VIDEO) continue;
        for (const di_cta_svd* const* svd = di_cta_data_block_get_svds(*b); *svd; ++svd) vics.push_back((*svd)->vic);
    }
    return vics;
}

TEST(LibdisplayInfoMends, SerialNumbersWithTheTopBitSetComeWhole) {
    // 0xF0 as the serial's top byte overflowed int when shifted into place.
    Bytes base = blocks::baseBlock(1);
    base[0x0C] = 0x01, base[0x0D] = 0x02, base[0x0E] = 0x03, base[0x0F] = 0xF0;
    blocks::setChecksum(base, 0, 128, 127);
    Bytes tiled{0x12, 0x00, 0x16, 0x00, 0x11, 0x00, 0x00, 0x7F, 0x07, 0x37, 0x04, 0x00, 0x00,
                0x00, 0x00, 0x00, 'A',  'B',  'C',  0x34, 0x12, 0x01, 0x02, 0x03, 0xF0};
    const Info info = parse(blocks::joined({base, blocks::displayIdBlock(tiled)}));
    ASSERT_TRUE(info);
    EXPECT_EQ(di_edid_get_vendor_product(di_info_get_edid(info.get()))->serial, 0xF0030201u);
    const auto found = displayIdBlocks(*info, 0);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(di_displayid_data_block_get_tag(found[0]), DI_DISPLAYID_DATA_BLOCK_TILED_DISPLAY_TOPO);
    EXPECT_EQ(di_displayid_data_block_get_tiled_topo(found[0])->serial_number, 0xF0030201u);
}

TEST(LibdisplayInfoMends, DisplayIdPaddingIsOnlyWhatTheSectionHasLeft) {
    struct Case {
        const char* what;
        Bytes dataBlocks;
        const char* failure;  // expected in the messages, or ""
    };
    // The padding check once started after the last block with the count of
    // bytes from before it: it read the section's checksum and beyond.
    Bytes overlong = blocks::displayIdTypeITiming();
    overlong[2] = 0x7F;  // claims far more than the section holds
    const Case cases[] = {
        {"a timing block filling the section", blocks::displayIdTypeITiming(), ""},
        {"a last block longer than the section", blocks::joined({blocks::displayIdTypeITiming(), overlong}), "exceeds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The DisplayID block last, so that a read past its section is a
        // read past the EDID.
        const Info info = parse(blocks::joined({blocks::baseBlock(1), blocks::displayIdBlock(c.dataBlocks)}));
        ASSERT_TRUE(info);
        const std::string messages = failures(*info);
        EXPECT_EQ(messages.find("Padding"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("filler"), std::string::npos) << messages;
        if (*c.failure) {
            EXPECT_NE(messages.find(c.failure), std::string::npos) << messages;
        }
        const auto found = displayIdBlocks(*info, 0);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(di_displayid_data_block_get_tag(found[0]), DI_DISPLAYID_DATA_BLOCK_TYPE_I_TIMING);
    }
}

TEST(LibdisplayInfoMends, VicsPastTheTableAreUnknown) {
    EXPECT_EQ(di_cta_video_format_from_vic(0), nullptr);
    ASSERT_NE(di_cta_video_format_from_vic(219), nullptr);
    EXPECT_EQ(di_cta_video_format_from_vic(219)->vic, 219);
    // 220 was let through and read the entry after the table's end.
    for (int vic = 220; vic <= 255; ++vic)
        EXPECT_EQ(di_cta_video_format_from_vic(static_cast<std::uint8_t>(vic)), nullptr) << vic;
}

TEST(LibdisplayInfoMends, AMalformedCtaDataBlockIsLeftOutNotTheEdid) {
    struct Case {
        const char* what;
        Bytes block;
        const char* failure;
    };
    // An empty speaker allocation block is what a real monitor sends. The
    // InfoFrame block's second descriptor (type 0) is forbidden, after a
    // first one that was kept: it leaked.
    const Case cases[] = {
        {"an empty speaker allocation block", {0x80}, "Speaker Allocation Data Block"},
        {"a transfer characteristic block of one byte", {0xA1, 0x00}, "Invalid length"},
        {"an InfoFrame block with a forbidden descriptor", {0xE5, 0x20, 0x00, 0x00, 0x02, 0x00}, "type 0 is forbidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes edid =
            blocks::joined({blocks::baseBlock(1), blocks::ctaBlock({blocks::videoDataBlock({16}), c.block})});
        const Info info = parse(edid);
        ASSERT_TRUE(info) << "the EDID was refused whole";
        EXPECT_EQ(ctaVics(*info), std::vector<int>{16});
        EXPECT_NE(failures(*info).find(c.failure), std::string::npos) << failures(*info);

        // The report then shows the block's VIC, not "could not decode".
        const EdidReport report = BuildEdidReport(edid);
        bool vic16 = false;
        for (const EdidTiming& t : report.timings) vic16 = vic16 || (t.kind == TimingKind::Vic && t.hActive == 1920);
        EXPECT_TRUE(vic16);
    }
}

TEST(LibdisplayInfoMends, AMalformedDisplayIdDataBlockIsLeftOutNotTheEdid) {
    // A display parameters block of 14 bytes instead of 15, before a timing
    // block that must still be decoded.
    Bytes params{0x01, 0x00, 0x0E};
    params.resize(3 + 14, 0x00);
    const Info info = parse(blocks::joined(
        {blocks::baseBlock(1), blocks::displayIdBlock(blocks::joined({params, blocks::displayIdTypeITiming()}))}));
    ASSERT_TRUE(info) << "the EDID was refused whole";
    EXPECT_NE(failures(*info).find("Display Parameters Data Block"), std::string::npos) << failures(*info);
    const auto found = displayIdBlocks(*info, 0);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(di_displayid_data_block_get_tag(found[0]), DI_DISPLAYID_DATA_BLOCK_TYPE_I_TIMING);
    const di_displayid_type_i_ii_vii_timing* const* timings = di_displayid_data_block_get_type_i_timings(found[0]);
    ASSERT_NE(timings[0], nullptr);
    EXPECT_EQ(timings[0]->horiz_active, 1920);
    EXPECT_EQ(timings[0]->vert_active, 1080);
}

}  // namespace
