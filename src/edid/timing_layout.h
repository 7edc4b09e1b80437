#pragma once

// Where a timing's numbers sit in an EDID image: the first detailed timing
// descriptor of the base block (VESA E-EDID layout) and the Type I timing of a
// DisplayID block placed as block 1. Generation and the editor's encoding both
// write through these, so the two cannot disagree on a bit.

#include <cstdint>
#include <span>

namespace cv1::edid {

// The low byte of a field value, as an EDID byte holds it.
inline std::uint8_t low8(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Pixel clocks are held in units of 10 kHz.
inline constexpr std::int64_t PixelClockDivisor = 10000;
inline constexpr std::int64_t DisplayIdPixelClockMax = 0xFFFFFF;
// A DisplayID 16-bit field holds value - 1.
inline constexpr std::int64_t DisplayIdFieldMax = 0x10000;

// The values of a detailed timing descriptor; each is cut to its field's width
// (pixel clock 16 bits, active and blank 12, front porch and sync 10 and 6).
struct DetailedTimingFields {
    std::int64_t pixelClock;
    std::int64_t hActive, hBlank, vActive, vBlank;
    std::int64_t hFront, hSync, vFront, vSync;
};

// Writes bytes 54 to 65; the image size, border and flag bytes stay as they are.
void PutDetailedTiming(std::span<std::uint8_t> image, const DetailedTimingFields& timing);

// The values of the DisplayID Type I descriptor as stored: a 24-bit pixel clock
// and 16-bit fields (DisplayID reads each as value + 1; bit 15 of the front
// porches is the sync polarity).
struct DisplayIdTimingFields {
    std::int64_t pixelClock;
    std::int64_t hActive, hBlank, hFront, hSync;
    std::int64_t vActive, vBlank, vFront, vSync;
};

// Writes bytes 136 to 138 and 140 to 155; the option byte 139 is left alone.
void PutDisplayIdTiming(std::span<std::uint8_t> image, const DisplayIdTimingFields& timing);

}  // namespace cv1::edid
