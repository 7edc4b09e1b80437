#include "edid/timing_layout.h"

namespace cv1::edid {

namespace {

// Low byte first.
void put16(std::span<std::uint8_t> image, std::size_t at, std::int64_t value) {
    image[at] = low8(value);
    image[at + 1] = low8(value >> 8);
}

}  // namespace

void PutDetailedTiming(std::span<std::uint8_t> image, const DetailedTimingFields& t) {
    put16(image, 54, t.pixelClock);
    image[56] = low8(t.hActive);
    image[57] = low8(t.hBlank);
    image[58] = low8((((t.hActive >> 8) & 0xF) << 4) | ((t.hBlank >> 8) & 0xF));
    image[59] = low8(t.vActive);
    image[60] = low8(t.vBlank);
    image[61] = low8((((t.vActive >> 8) & 0xF) << 4) | ((t.vBlank >> 8) & 0xF));
    image[62] = low8(t.hFront);
    image[63] = low8(t.hSync);
    image[64] = low8(((t.vFront & 0xF) << 4) | (t.vSync & 0xF));
    image[65] = low8((((t.hFront >> 8) & 0x3) << 6) | (((t.hSync >> 8) & 0x3) << 4) | (((t.vFront >> 4) & 0x3) << 2) |
                     ((t.vSync >> 4) & 0x3));
}

void PutDisplayIdTiming(std::span<std::uint8_t> image, const DisplayIdTimingFields& t) {
    image[136] = low8(t.pixelClock);
    image[137] = low8(t.pixelClock >> 8);
    image[138] = low8(t.pixelClock >> 16);
    put16(image, 140, t.hActive);
    put16(image, 142, t.hBlank);
    put16(image, 144, t.hFront);
    put16(image, 146, t.hSync);
    put16(image, 148, t.vActive);
    put16(image, 150, t.vBlank);
    put16(image, 152, t.vFront);
    put16(image, 154, t.vSync);
}

}  // namespace cv1::edid
