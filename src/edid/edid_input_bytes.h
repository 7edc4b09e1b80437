#pragma once

// The EDID bytes of any input, whatever its name: raw bytes when they start
// with the EDID header, else hex text. The import window keeps its own rules
// by file name; this is for the report, which looks at what it is given.

#include <cstdint>
#include <span>
#include <vector>

namespace cv1::edid {

// An input larger than this is no EDID (256 blocks are 32 KiB).
inline constexpr std::size_t EdidInputMaxBytes = 64 * 1024;

// A header with this many wrong bytes or fewer is a damaged EDID; more is no
// EDID at all.
inline constexpr int EdidHeaderMaxDamagedBytes = 2;

// How many of the first eight bytes differ from the EDID header; `bytes`
// holds at least eight.
int WrongEdidHeaderBytes(std::span<const std::uint8_t> bytes);

// True when the first eight bytes are the EDID header with at most two of
// them damaged.
bool StartsWithEdidHeader(std::span<const std::uint8_t> bytes);

// The raw bytes themselves when they start with the header; the bytes of the
// hex text otherwise (up to a first zero byte), when that text is clean hex;
// else the raw bytes again, for the report to refuse with their count.
std::vector<std::uint8_t> EdidBytesFromInput(std::span<const std::uint8_t> input);

}  // namespace cv1::edid
