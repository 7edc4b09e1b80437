#pragma once

#include <cstdint>

namespace cv1 {

// What the last connection round found behind an answering bridge. Only a
// converter whose firmware runs has a model and a version to show; the other
// two are said as what they are.
enum class ConverterFound : std::uint8_t {
    NotRead,     // no connection round has read the converter yet
    Nothing,     // the bridge answers, but nothing acknowledged the converter's address
    NoFirmware,  // the converter answers from its boot loader: version registers all 0
    Firmware,    // its firmware runs and reported its version
};

// The words a line's table and `cv1 status` use where no version can be shown.
inline constexpr char NoConverterWord[] = "no converter";
inline constexpr char NoFirmwareWord[] = "no firmware";

// What the operator reads about a converter without firmware, and why EDID
// work on it is refused.
inline constexpr char NoFirmwareText[] =
    "The converter runs no firmware — an earlier update did not finish. Choose its model and update it again.";

// What the operator reads about a bridge with no converter behind it.
inline constexpr char NoConverterText[] =
    "the bridge answers but the converter does not (nothing acknowledges I2C address 0x9E); check that the "
    "converter is powered and its I2C cable sits on the bridge";

}  // namespace cv1
