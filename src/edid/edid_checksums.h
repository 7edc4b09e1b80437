#pragma once

#include <cstdint>
#include <span>

namespace cv1::edid {

// What ValidateEdid found, by the codes it has always had.
enum class EdidValidity : std::uint8_t {
    Good = 0x00,
    Block0ChecksumWrong = 0x01,
    Block1ChecksumWrong = 0x02,
    HeaderWrong = 0xFF,
};

// The sum of `bytes` modulo 256: 0 for a block whose checksum is right.
std::uint8_t EdidByteSum(std::span<const std::uint8_t> bytes);

// Rewrites byte 127, and when an extension is announced byte 255 (and byte
// 254 for a DisplayID block). Blocks 2 and 3 are never touched.
void FixEdidChecksums(std::span<std::uint8_t> image);

// Header and block 0/1 checksums; the DisplayID section checksum is not looked at.
EdidValidity ValidateEdid(std::span<const std::uint8_t> image);

}  // namespace cv1::edid
