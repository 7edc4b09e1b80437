#pragma once

// The data blocks of CTA-861 and DisplayID extension blocks as their bytes
// lay them out. libdisplay-info hides the blocks it does not decode; the
// report walks the bytes itself to decode those and to name the rest.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cv1::edid::report_parts {

struct CtaDataBlock {
    std::size_t offset = 0;  // of the header byte, within the extension block
    int tag = 0;             // bits 7-5 of the header
    int extendedTag = -1;    // for tag 7, the byte after the header
    std::uint32_t oui = 0;   // vendor-specific blocks (tags 3 and 7/1, 7/17)
    std::span<const std::uint8_t> payload;  // after the header, the extended tag and the OUI
    std::size_t length = 0;                 // the header's length field

    bool isVendor(std::uint32_t id) const { return oui == id && (tag == 3 || extendedTag == 1 || extendedTag == 17); }
};

inline constexpr std::uint32_t HdmiOui = 0x000C03;
inline constexpr std::uint32_t HdmiForumOui = 0xC45DD8;
inline constexpr std::uint32_t AmdOui = 0x00001A;

// The data blocks between byte 4 and the detailed timings; a block that
// runs past them ends the walk.
std::vector<CtaDataBlock> CtaDataBlocks(std::span<const std::uint8_t> block);

// "Speaker Allocation Data Block", "Vendor-Specific Data Block (OUI 00-D0-46)".
std::string CtaDataBlockName(const CtaDataBlock& data);

struct DisplayIdDataBlock {
    std::size_t offset = 0;  // of the tag byte, within the extension block
    int tag = 0;
    int revision = 0;
    std::span<const std::uint8_t> payload;
};

struct DisplayIdSection {
    int version = 0;  // 0x12 for 1.2, 0x20 for 2.0
    std::vector<DisplayIdDataBlock> blocks;
};

// The section of a DisplayID extension block; its data blocks up to the
// section's length or to a block that runs past it.
DisplayIdSection DisplayIdDataBlocks(std::span<const std::uint8_t> block);

std::string DisplayIdDataBlockName(int tag);

}  // namespace cv1::edid::report_parts
