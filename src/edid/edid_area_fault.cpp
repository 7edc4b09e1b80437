/*
 * Judges the bytes of an EDID area from the coarsest finding to the finest. Blank areas and a
 * missing header return at once, because block counts and checksums mean nothing without an EDID.
 * Past those, checksum and length findings are gathered into one text, and an empty text means no
 * fault.
 */
#include "edid/edid_area_fault.h"

#include <algorithm>
#include <vector>

#include "edid/edid_checksums.h"
#include "edid/edid_image.h"

namespace cv1::edid {

namespace {

bool allBytesAre(std::span<const std::uint8_t> area, std::uint8_t value) {
    return std::all_of(area.begin(), area.end(), [value](std::uint8_t b) { return b == value; });
}

// "block 2", "blocks 0 and 1", "blocks 0, 1 and 3".
std::string blockList(const std::vector<std::size_t>& blocks) {
    std::string text = blocks.size() == 1 ? "block " : "blocks ";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) text += i + 1 == blocks.size() ? " and " : ", ";
        text += std::to_string(blocks[i]);
    }
    return text;
}

}  // namespace

std::optional<EdidAreaFault> FindEdidAreaFault(std::span<const std::uint8_t> area, BlocksBeyond beyond) {
    const std::string count = std::to_string(area.size());
    // Must come first: all_of is true for an empty range, so no bytes would otherwise be reported
    // as all reading FF.
    if (area.empty()) return EdidAreaFault{EdidAreaFault::Kind::Blank, "no bytes were read"};
    if (allBytesAre(area, 0xFF))
        return EdidAreaFault{EdidAreaFault::Kind::Blank, "all " + count + " bytes read FF (an erased EDID area)"};
    if (allBytesAre(area, 0x00)) return EdidAreaFault{EdidAreaFault::Kind::Blank, "all " + count + " bytes read 00"};
    if (area.size() < EdidHeader.size() || !std::equal(EdidHeader.begin(), EdidHeader.end(), area.begin()))
        return EdidAreaFault{EdidAreaFault::Kind::NoHeader,
                             "the bytes do not start with the EDID header 00 FF FF FF FF FF FF 00"};

    // Whole blocks only: 200 bytes count as one block, and the 72 left over are not summed.
    const std::size_t present = area.size() / EdidBlockSize;
    const std::size_t announced = area.size() > EdidByte::ExtensionCount ? area[EdidByte::ExtensionCount] + 1u : 1u;
    std::vector<std::size_t> wrong;
    // The smaller count keeps subspan inside the area and leaves out blocks the EDID does not
    // claim: 256 bytes with an extension count of 0 have only block 0 checked.
    for (std::size_t block = 0; block < std::min(present, announced); ++block)
        if (EdidByteSum(area.subspan(block * EdidBlockSize, EdidBlockSize)) != 0) wrong.push_back(block);
    std::string what;
    if (!wrong.empty()) what = "checksum wrong in " + blockList(wrong);
    if (announced > present && beyond == BlocksBeyond::Missing) {
        if (!what.empty()) what += "; ";
        what += "byte 126 announces " + std::to_string(announced - 1) + " extension blocks, but only " +
                std::to_string(present) + " blocks were read";
    }
    if (what.empty()) return std::nullopt;
    return EdidAreaFault{EdidAreaFault::Kind::Damaged, what};
}

}  // namespace cv1::edid
