/*
 * Checks how EDID checksums are recomputed and validated, on 256-byte images copied from the
 * built-in templates. The tests change bytes, call FixEdidChecksums and add up the ranges with
 * their own sum helper, so the result does not rest on the code under test alone. ValidateEdid is
 * then checked for good images and for the order in which it reports faults.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "edid/edid_checksums.h"
#include "edid/edid_image.h"
#include "edid/edid_templates.h"

namespace cv1::edid {
namespace {

using Image = std::array<std::uint8_t, 256>;

// Both ends are included, so 0 to 127 covers a whole block. A correct block sums to 0 modulo 256.
unsigned sum(const Image& image, std::size_t from, std::size_t to) {
    return std::accumulate(image.begin() + from, image.begin() + to + 1, 0u) % 256;
}

// Puts the DisplayID template in the place of the CTA-861 block. Block 0 is unchanged, so its
// checksum still holds.
Image templateWithDisplayId() {
    Image image = EdidTemplate;
    std::copy(DisplayIdTemplate.begin(), DisplayIdTemplate.end(), image.begin() + 128);
    return image;
}

TEST(FixEdidChecksums, WithoutExtensionOnlyBlock0IsTouched) {
    Image image = EdidTemplate;
    image[126] = 0;
    image[200] = 0x55;  // block 1 now sums wrong, and must stay so
    // Taken after the edits, so the comparison shows what the fix itself changed.
    const Image before = image;
    FixEdidChecksums(image);
    EXPECT_EQ(sum(image, 0, 127), 0u);
    EXPECT_NE(image[127], before[127]);
    EXPECT_TRUE(std::equal(image.begin() + 128, image.end(), before.begin() + 128));
}

TEST(FixEdidChecksums, CtaBlockKeepsByte254AndCoversIt) {
    Image image = EdidTemplate;
    image[20] ^= 0x01;
    // Byte 254 is ordinary data in a CTA-861 block. In a DisplayID block it is the section
    // checksum.
    image[254] = 0x42;
    FixEdidChecksums(image);
    EXPECT_EQ(image[254], 0x42);
    EXPECT_EQ(sum(image, 0, 127), 0u);
    EXPECT_EQ(sum(image, 128, 255), 0u);
    EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
}

TEST(FixEdidChecksums, DisplayIdBlockGetsSectionAndBlockChecksums) {
    Image image = templateWithDisplayId();
    image[140] = 0x12;
    image[20] = 0x00;
    FixEdidChecksums(image);
    EXPECT_EQ(sum(image, 0, 127), 0u);
    // The section runs from the byte after the tag to its checksum in byte 254. The block sum
    // covers that byte too, so byte 255 depends on it.
    EXPECT_EQ(sum(image, 129, 254), 0u);
    EXPECT_EQ(sum(image, 128, 255), 0u);
    // The section sum is zero, so block 1 sums to its tag plus its own checksum.
    EXPECT_EQ(image[255], 0x90);
}

TEST(FixEdidChecksums, RefusesImagesShorterThanTwoBlocks) {
    // One byte short of two blocks.
    std::array<std::uint8_t, 255> shortImage{};
    EXPECT_THROW(FixEdidChecksums(shortImage), std::invalid_argument);
    EXPECT_THROW(ValidateEdid(shortImage), std::invalid_argument);
}

TEST(ValidateEdid, TemplatesAreGoodBeforeAndAfterFixing) {
    // Each image is a copy, so fixing it leaves the templates alone.
    for (Image image : {EdidTemplate, templateWithDisplayId()}) {
        EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
        const Image before = image;
        FixEdidChecksums(image);
        EXPECT_EQ(image, before);
        EXPECT_EQ(ValidateEdid(image), EdidValidity::Good);
    }
}

TEST(ValidateEdid, ReportsTheFirstFault) {
    Image allFF;
    allFF.fill(0xFF);
    EXPECT_EQ(ValidateEdid(allFF), EdidValidity::HeaderWrong);

    Image badBlock0 = EdidTemplate;
    badBlock0[127] ^= 0x01;
    // Both blocks are wrong here, and block 0 has to be the one reported.
    badBlock0[255] ^= 0x01;
    EXPECT_EQ(ValidateEdid(badBlock0), EdidValidity::Block0ChecksumWrong);

    Image badBlock1 = EdidTemplate;
    badBlock1[255] ^= 0x01;
    EXPECT_EQ(ValidateEdid(badBlock1), EdidValidity::Block1ChecksumWrong);

    Image noExtension = EdidTemplate;
    noExtension[126] = 0;
    noExtension[127] = 0x4F;  // keeps block 0 summing to zero
    // 128 bytes of 0x33 sum to 128, a wrong checksum that must not count because no extension is
    // announced.
    std::fill(noExtension.begin() + 128, noExtension.end(), 0x33);
    EXPECT_EQ(ValidateEdid(noExtension), EdidValidity::Good);

    Image badHeader = EdidTemplate;
    // This breaks the sum of block 0 as well, but the header is reported first.
    badHeader[7] = 0x01;
    EXPECT_EQ(ValidateEdid(badHeader), EdidValidity::HeaderWrong);
}

TEST(EdidTemplates, DisplayIdSectionChecksumHolds) {
    const Image image = templateWithDisplayId();
    EXPECT_EQ(sum(image, 129, 254), 0u);
}

}  // namespace
}  // namespace cv1::edid
