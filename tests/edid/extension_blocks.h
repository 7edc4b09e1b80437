#pragma once

// EDIDs put together block by block for the tests of the decoding: a base
// block (the template's) and CTA-861 and DisplayID extension blocks around
// data blocks given as bytes, every checksum right.

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "edid/edid_templates.h"

namespace cv1::edid::blocks {

using Bytes = std::vector<std::uint8_t>;

inline void setChecksum(Bytes& bytes, std::size_t first, std::size_t count, std::size_t at) {
    const unsigned sum = std::accumulate(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(first + count - 1), 0u);
    bytes[at] = static_cast<std::uint8_t>(256 - sum % 256);
}

// The template's base block, announcing `extensions` blocks after it.
inline Bytes baseBlock(std::uint8_t extensions) {
    Bytes block(EdidTemplate.begin(), EdidTemplate.begin() + 128);
    block[126] = extensions;
    setChecksum(block, 0, 128, 127);
    return block;
}

// A CTA-861 revision 3 block holding `dataBlocks` (each with its header
// byte) and no detailed timings.
inline Bytes ctaBlock(const std::vector<Bytes>& dataBlocks) {
    Bytes block{0x02, 0x03, 0x00, 0x00};
    for (const Bytes& d : dataBlocks) block.insert(block.end(), d.begin(), d.end());
    if (block.size() > 127) throw std::length_error("the data blocks do not fit in a CTA-861 block");
    block[2] = static_cast<std::uint8_t>(block.size());
    block.resize(128, 0x00);
    setChecksum(block, 0, 128, 127);
    return block;
}

// A video data block of at most 31 VICs, each byte as it stands.
inline Bytes videoDataBlock(const Bytes& vics) {
    Bytes block{static_cast<std::uint8_t>(0x40 | vics.size())};
    block.insert(block.end(), vics.begin(), vics.end());
    return block;
}

// A DisplayID 1.3 extension section holding `dataBlocks` exactly, its own
// checksum after them, zeros to the block's checksum.
inline Bytes displayIdBlock(const Bytes& dataBlocks) {
    Bytes block{0x70, 0x13, static_cast<std::uint8_t>(dataBlocks.size()), 0x00, 0x00};
    block.insert(block.end(), dataBlocks.begin(), dataBlocks.end());
    block.push_back(0x00);
    if (block.size() > 127) throw std::length_error("the data blocks do not fit in a DisplayID block");
    setChecksum(block, 1, block.size() - 1, block.size() - 1);
    block.resize(128, 0x00);
    setChecksum(block, 0, 128, 127);
    return block;
}

// A DisplayID Type I detailed timing of 1920x1080 at 60 Hz, 148.5 MHz.
inline Bytes displayIdTypeITiming() {
    return {0x03, 0x00, 0x14, 0x01, 0x3A, 0x00, 0x00, 0x7F, 0x07, 0x17, 0x01, 0x57,
            0x80, 0x2B, 0x00, 0x37, 0x04, 0x2C, 0x00, 0x03, 0x80, 0x04, 0x00};
}

inline Bytes joined(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace cv1::edid::blocks
