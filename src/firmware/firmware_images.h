#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "converter/model_description.h"
#include "vocabulary/model.h"
#include "firmware/hex_records.h"

namespace cv1::firmware {

// The "DP Split" flash area that is erased before programming; an image must
// fit in it.
inline constexpr std::uint32_t SplitEraseSize = SplitDescription.erasedBytes();
// The "DP Emulator" image: always its whole flash (64 KiB), the last byte a
// CRC-8 over the rest.
inline constexpr std::uint32_t EmulatorImageSize = EmulatorDescription.flashBytes;

// The bytes the programming procedures send, `ImageLength` of them.
using FirmwareImage = std::vector<std::uint8_t>;

// Places every data record at its address (extended linear address records
// move later data by multiples of 65,536) into `image`, which the caller has
// filled with 0xFF, and returns the image length: the highest end address of
// any data record. Data ending beyond `image` is refused, as is an extended
// segment address record with a non-zero segment, whose data would land
// elsewhere than the file meant.
std::size_t ParseIntelHex(const std::vector<HexRecord>& records, std::span<std::uint8_t> image);

// The data of every data record in file order, addresses ignored.
std::vector<std::uint8_t> PackSequentialHex(const std::vector<HexRecord>& records);

// "DP Split": the file's data placed by address over 0xFF, as long as its
// highest end address (at most 0x40000). Throws HexFileError.
FirmwareImage BuildSplitImage(std::string_view fileText);

// "DP Emulator": the packed data (1 to 65,536 bytes) in a 64 KiB image whose
// trailer at 0xFFE0 holds the last data byte and the eight bytes after it,
// 0xFF elsewhere past the data, and the CRC-8 in the last byte. Throws
// HexFileError.
FirmwareImage BuildEmulatorImage(std::string_view fileText);

// The image for `model`.
FirmwareImage BuildFirmwareImage(std::string_view fileText, Model model);

}  // namespace cv1::firmware
