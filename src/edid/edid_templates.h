#pragma once

// The two built-in images every generated EDID starts from.

#include <array>
#include <cstdint>

namespace cv1::edid {

// Base block plus a CTA-861 extension: 3840 x 2160 at 594.00 MHz, monitor
// name "DisplayPort4K". Its checksums are valid as stored.
extern const std::array<std::uint8_t, 256> EdidTemplate;

// A DisplayID extension block placed as block 1 when a timing does not fit a
// detailed timing descriptor; its Type I timing sits at block offsets 8 to 27.
extern const std::array<std::uint8_t, 128> DisplayIdTemplate;

}  // namespace cv1::edid
