/*
 * Packs timings, text and range limits into the byte records of an EDID. The functions share no
 * state: the writers fill a zeroed array and return it. FitsDetailedTiming, RangeFits and
 * FitsDisplayIdTiming are to be asked before the matching writer, because the writers mask and
 * cast without checking and an oversized value would lose its high bits. Checks and writers take
 * the clock from ClockUnits, so both see the same rounding. DisplayIdBlock joins several
 * DisplayIdTiming records behind a section header and leaves bytes 126 and 127 zero for the
 * checksums.
 */
#include "edid/edid_build_blocks.h"

#include <algorithm>

#include "edid/edid_image.h"

namespace cv1::edid::build_blocks {

namespace {

constexpr std::uint8_t DisplayIdVersion = 0x12;
constexpr std::uint8_t TypeITimingTag = 0x03;
constexpr std::uint8_t RepeaterProduct = 0x05;
// The section fills the block up to its checksum at block offset 126, where
// the tool's checksum routine keeps it.
constexpr std::uint8_t DisplayIdSectionBytes = 121;

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Bits above the sixteenth
// are dropped.
void put16(std::uint8_t* at, int value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// DisplayID's picture shapes; 8 says none of them.
std::uint8_t aspectCode(int width, int height) {
    struct Shape {
        int across, down;
        std::uint8_t code;
    };
    constexpr Shape shapes[] = {{1, 1, 0}, {5, 4, 1}, {4, 3, 2}, {15, 9, 3}, {16, 9, 4}, {16, 10, 5}, {64, 27, 6}, {256, 135, 7}};
    for (const Shape& s : shapes) {
        // Cross-multiplying keeps the match exact, with no tolerance: 1920x1080 gives 17280 on
        // both sides and is 16:9, while 1366x768 gives 12294 against 12288 and ends as 8.
        if (static_cast<long>(width) * s.down == static_cast<long>(height) * s.across) return s.code;
    }
    return 8;
}

}  // namespace

// Rounds to the nearest 10 kHz: 586,586,000 Hz becomes 58659.
std::int64_t ClockUnits(const BuiltTiming& t) { return (t.pixelClockHz + 5000) / 10000; }

bool FitsDetailedTiming(const BuiltTiming& t) {
    const int hBlank = t.hFront + t.hSync + t.hBack;
    const int vBlank = t.vFront + t.vSync + t.vBack;
    // The bounds are the field widths: 16 bits of clock, 12 of active and blanking, 10 of
    // horizontal porch and sync, 6 of vertical. The back porch has no field of its own; it counts
    // through the blanking total.
    return ClockUnits(t) <= 0xFFFF && t.hActive <= 0xFFF && hBlank <= 0xFFF && t.vActive <= 0xFFF &&
           vBlank <= 0xFFF && t.hFront <= 0x3FF && t.hSync <= 0x3FF && t.vFront <= 0x3F && t.vSync <= 0x3F;
}

// Ask only after FitsDetailedTiming has said no: the last return is reached by elimination, so a
// timing that fits would get that reason too.
std::string WhyNoDetailedTiming(const BuiltTiming& t) {
    const int hBlank = t.hFront + t.hSync + t.hBack;
    const int vBlank = t.vFront + t.vSync + t.vBack;
    if (ClockUnits(t) > 0xFFFF) return "its clock is above a detailed timing's 655.35 MHz";
    if (t.hActive > 0xFFF || t.vActive > 0xFFF) return "a detailed timing holds at most 4095 pixels and lines";
    if (hBlank > 0xFFF || vBlank > 0xFFF) return "its blanking is above a detailed timing's 4095 pixels or lines";
    if (t.vFront > 0x3F || t.vSync > 0x3F) {
        return "its vertical front porch of " + std::to_string(t.vFront) + " lines is above a detailed timing's 63";
    }
    return "its horizontal front porch or sync is above a detailed timing's 1023 pixels";
}

Descriptor DetailedTiming(const BuiltTiming& t, int widthMm, int heightMm) {
    Descriptor d{};
    const int hBlank = t.hFront + t.hSync + t.hBack;
    const int vBlank = t.vFront + t.vSync + t.vBack;
    put16(&d[0], static_cast<int>(ClockUnits(t)));
    d[2] = static_cast<std::uint8_t>(t.hActive & 0xFF);
    d[3] = static_cast<std::uint8_t>(hBlank & 0xFF);
    // High nibbles of both widths share a byte: 2560 active (0xA00) with 160 blanking (0x0A0)
    // gives 00 A0 A0 in bytes 2 to 4.
    d[4] = static_cast<std::uint8_t>(((t.hActive >> 8) << 4) | (hBlank >> 8));
    d[5] = static_cast<std::uint8_t>(t.vActive & 0xFF);
    d[6] = static_cast<std::uint8_t>(vBlank & 0xFF);
    d[7] = static_cast<std::uint8_t>(((t.vActive >> 8) << 4) | (vBlank >> 8));
    d[8] = static_cast<std::uint8_t>(t.hFront & 0xFF);
    d[9] = static_cast<std::uint8_t>(t.hSync & 0xFF);
    d[10] = static_cast<std::uint8_t>(((t.vFront & 0x0F) << 4) | (t.vSync & 0x0F));
    // The top two bits of four fields, horizontal front porch highest. A front porch of 300
    // (0x12C) puts 0x40 here, and a vertical one of 20 (0x14) puts 0x04.
    d[11] = static_cast<std::uint8_t>(((t.hFront >> 8) << 6) | ((t.hSync >> 8) << 4) | ((t.vFront >> 4) << 2) |
                                      (t.vSync >> 4));
    d[12] = static_cast<std::uint8_t>(widthMm & 0xFF);
    d[13] = static_cast<std::uint8_t>(heightMm & 0xFF);
    // 597x336 mm is 0x255 by 0x150, so bytes 12 to 14 read 55 50 21. Each size has 12 bits.
    d[14] = static_cast<std::uint8_t>(((widthMm >> 8) << 4) | (heightMm >> 8));
    // Digital separate sync with the timing's own polarities.
    d[17] = static_cast<std::uint8_t>(0x18 | (t.vSyncPositive ? 0x04 : 0) | (t.hSyncPositive ? 0x02 : 0));
    return d;
}

// The text may have at most 13 characters, the room from byte 5 to the end; the copy does not
// check. The leading zero bytes, where a timing has its clock, mark a display descriptor.
Descriptor TextDescriptor(std::uint8_t tag, const std::string& text) {
    Descriptor d{};
    d[3] = tag;
    std::fill(d.begin() + 5, d.end(), 0x20);
    std::copy(text.begin(), text.end(), d.begin() + 5);
    // "ABC" is followed by one line feed and nine blanks. A full 13 characters leave no place for
    // the line feed, which would land past the array.
    if (text.size() < 13) d[5 + text.size()] = 0x0A;
    return d;
}

Descriptor DummyDescriptor() {
    Descriptor d{};
    d[3] = 0x10;
    return d;
}

bool RangeFits(const RangeLimits& r, bool edid14) {
    // 510 is a byte's 255 plus the 255 an offset flag adds. The minimums get no offset here, so
    // they stay within 255 in both versions.
    const int most = edid14 ? 510 : 255;
    return r.minVerticalHz >= 1 && r.maxVerticalHz <= most && r.minVerticalHz <= 255 && r.minHorizontalKHz >= 1 &&
           r.maxHorizontalKHz <= most && r.minHorizontalKHz <= 255 && r.maxClockMHz <= 2550;
}

Descriptor RangeDescriptor(const RangeLimits& r, bool edid14) {
    Descriptor d{};
    d[3] = 0xFD;
    std::uint8_t offsets = 0;
    int maxV = r.maxVerticalHz, maxH = r.maxHorizontalKHz;
    // 300 Hz is stored as 45 with the flag 0x02 set; exactly 255 needs no flag. For EDID 1.3
    // RangeFits caps both maximums at 255, so the offsets byte stays zero.
    if (maxV > 255) {
        offsets |= 0x02;
        maxV -= 255;
    }
    if (maxH > 255) {
        offsets |= 0x08;
        maxH -= 255;
    }
    d[4] = offsets;
    d[5] = static_cast<std::uint8_t>(r.minVerticalHz);
    d[6] = static_cast<std::uint8_t>(maxV);
    d[7] = static_cast<std::uint8_t>(r.minHorizontalKHz);
    d[8] = static_cast<std::uint8_t>(maxH);
    // Rounds up to the next 10 MHz so the stated limit is not below the real one: 587 becomes 59,
    // meaning 590 MHz.
    d[9] = static_cast<std::uint8_t>((r.maxClockMHz + 9) / 10);
    // EDID 1.4: range limits only; EDID 1.3 knows no such code and its
    // default byte leaves the limits as they stand.
    d[10] = edid14 ? 0x01 : 0x00;
    d[11] = 0x0A;
    std::fill(d.begin() + 12, d.end(), 0x20);
    return d;
}

bool FitsDisplayIdTiming(const BuiltTiming& t) {
    const int hBlank = t.hFront + t.hSync + t.hBack;
    const int vBlank = t.vFront + t.vSync + t.vBack;
    // Bounds are one above what the fields hold, since values are stored less one: 0x10000 goes in
    // as 0xFFFF. Front porches stop at 0x8000 because their top bit carries the sync polarity.
    return ClockUnits(t) <= 0x1000000 && t.hActive <= 0x10000 && t.vActive <= 0x10000 && hBlank <= 0x10000 &&
           vBlank <= 0x10000 && t.hFront <= 0x8000 && t.vFront <= 0x8000 && t.hSync <= 0x10000 && t.vSync <= 0x10000;
}

std::array<std::uint8_t, 20> DisplayIdTiming(const BuiltTiming& t, bool preferred) {
    std::array<std::uint8_t, 20> d{};
    // Stored less one, like the sizes below, so every value must be at least 1; a zero would wrap
    // to all ones. 148.5 MHz is 14850 units, stored as 14849, bytes 01 3A 00.
    const std::int64_t units = ClockUnits(t) - 1;
    d[0] = static_cast<std::uint8_t>(units & 0xFF);
    d[1] = static_cast<std::uint8_t>((units >> 8) & 0xFF);
    d[2] = static_cast<std::uint8_t>((units >> 16) & 0xFF);
    d[3] = static_cast<std::uint8_t>((preferred ? 0x80 : 0) | aspectCode(t.hActive, t.vActive));
    put16(&d[4], t.hActive - 1);
    put16(&d[6], t.hFront + t.hSync + t.hBack - 1);
    // A porch of 48 with positive sync is 47 with the top bit set, 0x802F.
    put16(&d[8], (t.hFront - 1) | (t.hSyncPositive ? 0x8000 : 0));
    put16(&d[10], t.hSync - 1);
    put16(&d[12], t.vActive - 1);
    put16(&d[14], t.vFront + t.vSync + t.vBack - 1);
    put16(&d[16], (t.vFront - 1) | (t.vSyncPositive ? 0x8000 : 0));
    put16(&d[18], t.vSync - 1);
    return d;
}

// Takes at most DisplayIdTimingsPerBlock timings, each already passed by FitsDisplayIdTiming. The
// timings start at byte 23, so five end at 123, before the checksum at 126; a sixth would run past
// the array.
std::array<std::uint8_t, 128> DisplayIdBlock(const std::vector<BuiltTiming>& timings) {
    std::array<std::uint8_t, 128> b{};
    b[0] = DisplayIdExtensionTag;
    b[1] = DisplayIdVersion;
    b[2] = DisplayIdSectionBytes;
    b[3] = RepeaterProduct;  // what the converter is; a display would need its parameters told
    b[4] = 0x00;
    // Product identification: the base block's maker and product code, no
    // serial, week 8 of 2018, no name.
    constexpr std::uint8_t product[] = {0x00, 0x00, 0x0C, 'Q', 'Z', 'R', 0x12, 0x12, 0, 0, 0, 0, 8, 18, 0};
    std::copy(std::begin(product), std::end(product), b.begin() + 5);
    std::size_t at = 5 + sizeof product;
    b[at++] = TypeITimingTag;
    b[at++] = 0x00;
    // The payload length in bytes, 100 for five timings. The section's remaining bytes stay zero
    // as filler.
    b[at++] = static_cast<std::uint8_t>(20 * timings.size());
    for (std::size_t i = 0; i < timings.size(); ++i) {
        const auto d = DisplayIdTiming(timings[i], i == 0);
        std::copy(d.begin(), d.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        at += d.size();
    }
    return b;
}

}  // namespace cv1::edid::build_blocks
