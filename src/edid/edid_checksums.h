#pragma once

#include <cstdint>
#include <span>

namespace cv1::edid {

// Codes of ValidateEdid.
namespace EdidValidity {
inline constexpr std::uint8_t Good = 0x00;
inline constexpr std::uint8_t Block0ChecksumWrong = 0x01;
inline constexpr std::uint8_t Block1ChecksumWrong = 0x02;
inline constexpr std::uint8_t HeaderWrong = 0xFF;
}  // namespace EdidValidity

// Rewrites byte 127, and when an extension is announced byte 255 (and byte
// 254 for a DisplayID block). Blocks 2 and 3 are never touched.
void FixEdidChecksums(std::span<std::uint8_t> image);

// Header and block 0/1 checksums; the DisplayID section checksum is not looked at.
std::uint8_t ValidateEdid(std::span<const std::uint8_t> image);

}  // namespace cv1::edid
