// What an EDID area read back amounts to: the warnings of an export and the
// findings of a failed write are built from it.

#include <gtest/gtest.h>

#include <vector>

#include "edid/edid_area_fault.h"
#include "edid/edid_checksums.h"
#include "edid/edid_templates.h"

namespace cv1::edid {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Four blocks whose checksums hold, announcing three extensions.
Bytes fourGoodBlocks() {
    Bytes area(EdidTemplate.begin(), EdidTemplate.end());
    area.resize(512, 0x00);
    area[126] = 3;
    area[127] = 0;
    area[127] = static_cast<std::uint8_t>(256u - EdidByteSum(std::span(area).first(128)));
    for (std::size_t block = 1; block < 4; ++block) {
        area[block * 128] = 0x02;
        area[block * 128 + 127] = 0;
        area[block * 128 + 127] =
            static_cast<std::uint8_t>(256u - EdidByteSum(std::span(area).subspan(block * 128, 128)));
    }
    return area;
}

TEST(EdidAreaFault, NamesWhatTheBytesAreNot) {
    const Bytes good = fourGoodBlocks();
    ASSERT_FALSE(FindEdidAreaFault(good)) << FindEdidAreaFault(good)->text();
    const auto changed = [&](std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes, std::size_t size = 512) {
        Bytes area = good;
        for (const auto& [at, value] : bytes) area[at] = value;
        area.resize(size);
        return area;
    };
    struct Case {
        const char* name;
        Bytes area;
        EdidAreaFault::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {"erased", Bytes(256, 0xFF), EdidAreaFault::Kind::Blank,
         "no EDID stored: all 256 bytes read FF (an erased EDID area)"},
        {"zeros", Bytes(128, 0x00), EdidAreaFault::Kind::Blank, "no EDID stored: all 128 bytes read 00"},
        {"no header", changed({{3, 0x00}}), EdidAreaFault::Kind::NoHeader,
         "no EDID stored: the bytes do not start with the EDID header 00 FF FF FF FF FF FF 00"},
        {"block 0", changed({{60, 0x01}}), EdidAreaFault::Kind::Damaged, "checksum wrong in block 0"},
        // Blocks 2 and 3 are checked too, though the tool interprets only 0 and 1.
        {"three blocks", changed({{60, 0x01}, {200, 0x01}, {450, 0x01}}), EdidAreaFault::Kind::Damaged,
         "checksum wrong in blocks 0, 1 and 3"},
        {"more announced than read", changed({}, 256), EdidAreaFault::Kind::Damaged,
         "byte 126 announces 3 extension blocks, but only 2 blocks were read"},
    };
    // Blocks announced beyond the bytes are missing, unless only the first
    // blocks were read.
    EXPECT_FALSE(FindEdidAreaFault(changed({}, 256), BlocksBeyond::NotRead));
    // A block that is not announced is not checked.
    EXPECT_FALSE(FindEdidAreaFault(changed({{126, 0x00}, {127, static_cast<std::uint8_t>(good[127] + 3)}, {300, 0x01}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fault = FindEdidAreaFault(c.area);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, c.kind);
        EXPECT_EQ(fault->text(), c.text);
    }
}

}  // namespace
}  // namespace cv1::edid
