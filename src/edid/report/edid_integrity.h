#pragma once

// The integrity of the bytes themselves, which libdisplay-info does not
// report: it refuses an EDID with a broken header or checksum outright and
// says nothing about blocks that are missing or left over. These checks are
// ours, and they also make the copy the library decodes.

#include <cstdint>
#include <span>
#include <vector>

#include "edid/report/edid_report.h"

namespace cv1::edid {

inline constexpr std::size_t EdidMaxBlocks = 256;  // the extension count byte allows 255

struct EdidIntegrity {
    // Whole blocks as a source would read them (the base block and the
    // extensions it announces that are present), header, extension count and
    // checksums repaired so that the library decodes what is there.
    std::vector<std::uint8_t> decodable;
    std::vector<EdidBlockInfo> blocks;
    std::vector<EdidFinding> findings;
};

// Throws NotAnEdid when the bytes do not start with an EDID header.
EdidIntegrity CheckEdidIntegrity(std::span<const std::uint8_t> bytes);

}  // namespace cv1::edid
