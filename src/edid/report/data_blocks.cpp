#include "edid/report/data_blocks.h"

#include <cstdio>

namespace cv1::edid::report_parts {

namespace {

constexpr std::size_t CtaFirstDataBlock = 4;
constexpr std::size_t CtaEnd = 127;  // the checksum
constexpr std::size_t DisplayIdFirstDataBlock = 5;
constexpr std::size_t DisplayIdDataBlockHeader = 3;

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string ouiText(std::uint32_t oui) {
    return hex(oui >> 16, 2) + "-" + hex((oui >> 8) & 0xFF, 2) + "-" + hex(oui & 0xFF, 2);
}

std::string vendorName(std::uint32_t oui) {
    switch (oui) {
    case HdmiOui: return "HDMI";
    case HdmiForumOui: return "HDMI Forum";
    case AmdOui: return "AMD";
    case 0x00D046: return "Dolby";
    case 0x90848B: return "HDR10+";
    case 0x00044B: return "NVIDIA";
    case 0x0010FA: return "Apple";
    default: return "OUI " + ouiText(oui);
    }
}

const char* extendedName(int tag) {
    switch (tag) {
    case 0: return "Video Capability Data Block";
    case 2: return "VESA Video Display Device Data Block";
    case 3: return "VESA Video Timing Block Extension";
    case 5: return "Colorimetry Data Block";
    case 6: return "HDR Static Metadata Data Block";
    case 7: return "HDR Dynamic Metadata Data Block";
    case 8: return "Native Video Resolution Data Block";
    case 13: return "Video Format Preference Data Block";
    case 14: return "YCbCr 4:2:0 Video Data Block";
    case 15: return "YCbCr 4:2:0 Capability Map Data Block";
    case 16: return "Reserved for CTA-861 Miscellaneous Audio Fields";
    case 18: return "HDMI Audio Data Block";
    case 19: return "Room Configuration Data Block";
    case 20: return "Speaker Location Data Block";
    case 32: return "InfoFrame Data Block";
    case 34: return "DisplayID Type VII Video Timing Data Block";
    case 35: return "DisplayID Type VIII Video Timing Data Block";
    case 42: return "DisplayID Type X Video Timing Data Block";
    case 120: return "HDMI Forum EDID Extension Override Data Block";
    case 121: return "HDMI Forum Sink Capability Data Block";
    case 122: return "HDMI Forum Source-Based Tone Mapping Data Block";
    case 123: return "CTA-861 DisplayID Data Block";
    default: return nullptr;
    }
}

}  // namespace

std::vector<CtaDataBlock> CtaDataBlocks(std::span<const std::uint8_t> block) {
    std::vector<CtaDataBlock> blocks;
    if (block.size() <= CtaEnd) return blocks;
    // A detailed timing offset of 0 means no data blocks and no timings; one
    // below 4 or past the block is wrong, and only the block end bounds them.
    std::size_t end = block[2];
    if (end == 0) return blocks;
    if (end < CtaFirstDataBlock || end > CtaEnd) end = CtaEnd;
    std::size_t at = CtaFirstDataBlock;
    while (at < end) {
        CtaDataBlock data;
        data.offset = at;
        data.tag = block[at] >> 5;
        data.length = block[at] & 0x1F;
        if (at + 1 + data.length > end) break;
        auto payload = block.subspan(at + 1, data.length);
        if (data.tag == 7 && !payload.empty()) {
            data.extendedTag = payload[0];
            payload = payload.subspan(1);
        }
        const bool vendor = data.tag == 3 || data.extendedTag == 1 || data.extendedTag == 17;
        if (vendor && payload.size() >= 3) {
            data.oui = static_cast<std::uint32_t>(payload[2]) << 16 | static_cast<std::uint32_t>(payload[1]) << 8 | payload[0];
            payload = payload.subspan(3);
        }
        data.payload = payload;
        blocks.push_back(data);
        at += 1 + data.length;
    }
    return blocks;
}

std::string CtaDataBlockName(const CtaDataBlock& data) {
    switch (data.tag) {
    case 1: return "Audio Data Block";
    case 2: return "Video Data Block";
    case 3: return "Vendor-Specific Data Block (" + vendorName(data.oui) + ")";
    case 4: return "Speaker Allocation Data Block";
    case 5: return "VESA Display Transfer Characteristics Data Block";
    case 6: return "Video Format Data Block";
    case 7:
        if (data.extendedTag < 0) return "Extended Data Block without its tag";
        if (data.extendedTag == 1) return "Vendor-Specific Video Data Block (" + vendorName(data.oui) + ")";
        if (data.extendedTag == 17) return "Vendor-Specific Audio Data Block (" + vendorName(data.oui) + ")";
        if (const char* name = extendedName(data.extendedTag)) return name;
        return "Unknown Extended Data Block (tag " + std::to_string(data.extendedTag) + ")";
    default: return "Reserved Data Block (tag " + std::to_string(data.tag) + ")";
    }
}

DisplayIdSection DisplayIdDataBlocks(std::span<const std::uint8_t> block) {
    DisplayIdSection section;
    if (block.size() < DisplayIdFirstDataBlock) return section;
    section.version = block[1];
    // The section's data blocks end where its length says, and never past
    // the section checksum in front of the extension block's own.
    const std::size_t limit = block.size() >= 2 ? block.size() - 2 : 0;
    std::size_t end = DisplayIdFirstDataBlock + block[2];
    if (end > limit) end = limit;
    std::size_t at = DisplayIdFirstDataBlock;
    while (at + DisplayIdDataBlockHeader <= end) {
        DisplayIdDataBlock data;
        data.offset = at;
        data.tag = block[at];
        data.revision = block[at + 1];
        const std::size_t length = block[at + 2];
        // Zero padding after the last data block.
        if (data.tag == 0 && data.revision == 0 && length == 0) break;
        if (at + DisplayIdDataBlockHeader + length > end) break;
        data.payload = block.subspan(at + DisplayIdDataBlockHeader, length);
        section.blocks.push_back(data);
        at += DisplayIdDataBlockHeader + length;
    }
    return section;
}

std::string DisplayIdDataBlockName(int tag) {
    switch (tag) {
    case 0x00: return "Product Identification Data Block";
    case 0x01: return "Display Parameters Data Block";
    case 0x02: return "Color Characteristics Data Block";
    case 0x03: return "Type I Detailed Timings Data Block";
    case 0x04: return "Type II Detailed Timings Data Block";
    case 0x05: return "Type III Short Timings Data Block";
    case 0x06: return "Type IV DMT Timings Data Block";
    case 0x07: return "VESA DMT Timings Data Block";
    case 0x08: return "CTA-861 Timings Data Block";
    case 0x09: return "Video Timing Range Data Block";
    case 0x0A: return "Product Serial Number Data Block";
    case 0x0B: return "GP ASCII String Data Block";
    case 0x0C: return "Display Device Data Block";
    case 0x0D: return "Interface Power Sequencing Data Block";
    case 0x0E: return "Transfer Characteristics Data Block";
    case 0x0F: return "Display Interface Data Block";
    case 0x10: return "Stereo Display Interface Data Block";
    case 0x11: return "Type V Timings Data Block";
    case 0x12: return "Tiled Display Topology Data Block";
    case 0x13: return "Type VI Timings Data Block";
    case 0x20: return "Product Identification Data Block";
    case 0x21: return "Display Parameters Data Block";
    case 0x22: return "Type VII Timings Data Block";
    case 0x23: return "Type VIII Timings Data Block";
    case 0x24: return "Type IX Timings Data Block";
    case 0x25: return "Dynamic Video Timing Range Limits Data Block";
    case 0x26: return "Display Interface Features Data Block";
    case 0x27: return "Stereo Display Interface Data Block";
    case 0x28: return "Tiled Display Topology Data Block";
    case 0x29: return "ContainerID Data Block";
    case 0x2A: return "Type X Timings Data Block";
    case 0x7E: return "Vendor-Specific Data Block";
    case 0x7F: return "Vendor-Specific Data Block";
    case 0x81: return "CTA-861 DisplayID Data Block";
    default: return "Unknown Data Block (tag 0x" + hex(static_cast<unsigned>(tag), 2) + ")";
    }
}

}  // namespace cv1::edid::report_parts
