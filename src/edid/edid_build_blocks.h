#pragma once

// The byte layouts `edid build` writes: detailed timing descriptors, display
// descriptors, DisplayID Type I timings and the CTA-861 data blocks. Internal
// to src/edid.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "edid/edid_build_timing.h"
#include "edid/edid_image.h"

namespace cv1::edid::build_blocks {

using Descriptor = std::array<std::uint8_t, EdidDescriptorSize>;

// The clock as the descriptors store it, in units of 10 kHz.
std::int64_t ClockUnits(const BuiltTiming& t);

// Whether a detailed timing descriptor's fields hold the timing.
bool FitsDetailedTiming(const BuiltTiming& t);
// Why a timing that does not fit one does not, for the operator.
std::string WhyNoDetailedTiming(const BuiltTiming& t);
Descriptor DetailedTiming(const BuiltTiming& t, int widthMm, int heightMm);

// A display descriptor with text: name (0xFC) or serial (0xFF), ended by a
// line feed and padded with blanks.
Descriptor TextDescriptor(std::uint8_t tag, const std::string& text);
// A descriptor that holds nothing (tag 0x10).
Descriptor DummyDescriptor();

struct RangeLimits {
    int minVerticalHz = 0, maxVerticalHz = 0;
    int minHorizontalKHz = 0, maxHorizontalKHz = 0;
    int maxClockMHz = 0;
};
// Range limits only, no formula: EDID 1.4 states it in byte 10 (and may
// carry rates above 255 as offsets), EDID 1.3 writes the default byte.
Descriptor RangeDescriptor(const RangeLimits& limits, bool edid14);
// Whether the descriptor can carry the limits at all.
bool RangeFits(const RangeLimits& limits, bool edid14);

// Whether a Type I timing's fields (a 24-bit clock, 16-bit sizes) hold it.
bool FitsDisplayIdTiming(const BuiltTiming& t);

// One 20-byte Type I timing of a DisplayID block.
std::array<std::uint8_t, 20> DisplayIdTiming(const BuiltTiming& t, bool preferred);

// A DisplayID 1.2 block holding one Type I timing data block. Its first
// timing is marked preferred, as every DisplayID section has one; where the
// base block holds the EDID's preferred timing, sources read that first.
std::array<std::uint8_t, 128> DisplayIdBlock(const std::vector<BuiltTiming>& timings);
// Type I timings one DisplayID block holds.
inline constexpr std::size_t DisplayIdTimingsPerBlock = 5;

}  // namespace cv1::edid::build_blocks
