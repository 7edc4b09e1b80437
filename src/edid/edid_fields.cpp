/*
 * Moves timing and display settings between EDID bytes, a record of numbers and the texts of the
 * editor's boxes. Decoding and showing lead from bytes to texts, reading and encoding lead back.
 * The timing lives either in the detailed descriptor of block 0 or in a DisplayID block, and the
 * extension tag carried in the record tells the two apart between steps. The pixel clock is worked
 * out anew from sizes and refresh rate on the way back, and checksums are rewritten once all other
 * bytes are in place.
 */
#include "edid/edid_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

#include "edid/decimal_text.h"
#include "edid/edid_checksums.h"
#include "edid/edid_image.h"
#include "edid/monitor_name.h"
#include "edid/timing_layout.h"
#include "vocabulary/input_error.h"

namespace cv1::edid {

// In these lists an item's position is the number kept in the record and written to the EDID:
// "8Bit" at index 2 is stored as 2. The version list is offset, with index 0 standing for revision
// 3. Reordering items would change what gets written.
const std::array<std::string_view, 2> EdidVersionItems = {"1.3", "1.4"};
const std::array<std::string_view, 8> ColorDepthItems = {"Undefined", "6Bit",  "8Bit",  "10Bit",
                                                          "12Bit",     "14Bit", "16Bit", "Space"};
const std::array<std::string_view, 7> InterfaceItems = {"Undefined", "DVI",         "HDMI-a", "HDMI-B",
                                                         "MDDI",      "DisplayPort", "Space"};
const std::array<std::string_view, 4> ColorFormatItems = {"RGB 4:4:4", "RGB 4:4:4 & YCrCb 4:4:4",
                                                           "RGB 4:4:4 & YCrCb 4:2:2",
                                                           "RGB 4:4:4 & YCrCb 4:4:4 & 4:2:2"};

namespace {

std::int32_t u16At(std::span<const std::uint8_t> image, std::size_t at) {
    // Low byte first: 80 07 reads as 0x0780, which is 1920.
    return image[at] | (image[at + 1] << 8);
}

// Both conditions must hold. A DisplayID tag with any other extension count is decoded as a
// detailed timing.
bool usesDisplayIdBlock(std::span<const std::uint8_t> image) {
    return image[EdidByte::ExtensionTag] == DisplayIdExtensionTag && image[EdidByte::ExtensionCount] == 1;
}

std::int32_t clampToInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool fitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// a * b * c, or nothing when it leaves the 64-bit range. The factors are
// sums of two 32-bit values, so two of them alone can already overflow.
std::optional<std::int64_t> product(std::int64_t a, std::int64_t b, std::int64_t c) {
    std::int64_t result = 1;
    for (std::int64_t factor : {a, b, c}) {
        // Also keeps the division below from dividing by 0. Factors are taken in order, so when a
        // * b already overflows the result is nothing even if c is 0.
        if (factor == 0) return 0;
        // Tested by division before multiplying, since signed overflow is undefined.
        if (std::llabs(result) > std::numeric_limits<std::int64_t>::max() / std::llabs(factor)) return std::nullopt;
        result *= factor;
    }
    return result;
}

bool isOdd(std::int64_t value) { return value % 2 != 0; }

// Rounds odd values up by one: 3839 becomes 3840, and 0 stays 0.
std::int64_t madeEven(std::int64_t value) { return isOdd(value) ? value + 1 : value; }

std::string hex2(std::int64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value & 0xFFFFFFFF));
    return text;
}

// Values stay as stored, one below the real size: an active width of 3840 is held as 3839.
// ShowEdidFields makes them even again for display.
void decodeDisplayIdTiming(std::span<const std::uint8_t> image, EdidFields& f) {
    f.PixelClock = image[136] | (image[137] << 8) | (image[138] << 16);
    f.HActive = u16At(image, 140);
    f.HBlank = u16At(image, 142);
    f.HFront = u16At(image, 144) & 0x7FFF;  // bit 15 is the sync polarity
    f.HSync = u16At(image, 146);
    f.VActive = u16At(image, 148);
    f.VBlank = u16At(image, 150);
    f.VFront = u16At(image, 152) & 0x7FFF;
    f.VSync = u16At(image, 154);
    // Two sums of 16-bit values can multiply past 32 bits, hence the 64-bit product. The sums are
    // short by two each, so 594.00 MHz over 4400 x 2250 gives 60.08, cut to 60.
    const std::int64_t total = std::int64_t{f.HActive + f.HBlank} * (f.VActive + f.VBlank);
    // A zero total has no refresh rate; 0 says so in the Refresh box.
    f.Refresh = total == 0 ? 0 : clampToInt32(std::int64_t{f.PixelClock} * PixelClockDivisor / total);
}

void decodeDetailedTiming(std::span<const std::uint8_t> image, EdidFields& f) {
    const auto b = [&](std::size_t at) { return static_cast<std::int32_t>(image[at]); };
    f.PixelClock = u16At(image, 54);
    // Each active and blanking size has 12 bits, the upper four in a shared byte. For 1920
    // (0x780), byte 56 holds 80 and the high half of byte 58 holds 7.
    f.HActive = b(56) | ((b(58) & 0xF0) << 4);
    f.HBlank = b(57) | ((b(58) & 0x0F) << 8);
    f.VActive = b(59) | ((b(61) & 0xF0) << 4);
    f.VBlank = b(60) | ((b(61) & 0x0F) << 8);
    // Byte 65 supplies the top two bits of all four sync values, making the horizontal ones 10
    // bits wide and the vertical ones 6.
    f.HFront = b(62) | (((b(65) >> 6) & 0x3) << 8);
    f.HSync = b(63) | (((b(65) >> 4) & 0x3) << 8);
    f.VFront = ((b(64) >> 4) & 0xF) | (((b(65) >> 2) & 0x3) << 4);
    f.VSync = (b(64) & 0xF) | ((b(65) & 0x3) << 4);
    const std::int32_t total = (f.HActive + f.HBlank) * (f.VActive + f.VBlank);
    if (total == 0) {
        f.Refresh = 0;
        return;
    }
    // Single precision on purpose: the refresh shown for odd clocks depends on it.
    const float quotient = static_cast<float>(f.PixelClock * 10000.0) / static_cast<float>(total);
    // Adding 0.2 before the cut lifts rates just under a whole number: 148.35 MHz over 2200 x 1125
    // is 59.94 and shows as 60, while 59.7 would show as 59.
    f.Refresh = static_cast<std::int32_t>(static_cast<double>(quotient) + 0.2);
}


void encodeDisplayIdTiming(std::span<std::uint8_t> image, const EdidFields& f, std::int64_t p) {
    // Every field but the clock is stored as value - 1, over all 16 bits. A
    // stored 0 is shown as 0, so 0 must store as 0 again: minus one would
    // wrap it to 65535.
    const auto stored = [](std::int32_t value) { return std::max<std::int64_t>(std::int64_t{value} - 1, 0); };
    PutDisplayIdTiming(image, {p, stored(f.HActive), stored(f.HBlank), stored(f.HFront), stored(f.HSync),
                               stored(f.VActive), stored(f.VBlank), stored(f.VFront), stored(f.VSync)});
    // Count and tag together make usesDisplayIdBlock true on the next decode. FixEdidChecksums
    // reads both as well, so they must be set before it runs.
    image[EdidByte::ExtensionCount] = 1;
    image[EdidByte::ExtensionTag] = DisplayIdExtensionTag;
}

// Values wider than their fields are cut to the field widths.
void encodeDetailedTiming(std::span<std::uint8_t> image, const EdidFields& f, std::int64_t p) {
    // The order differs from the DisplayID call: here both active and blanking pairs come before
    // the sync values. The initialisers are positional, so a swap would still compile.
    PutDetailedTiming(image, {p, f.HActive, f.HBlank, f.VActive, f.VBlank, f.HFront, f.HSync, f.VFront, f.VSync});
    image[EdidByte::ExtensionTag] = CtaExtensionTag;
}

}  // namespace

EdidFields DecodeEdidFields(std::span<const std::uint8_t> image) {
    RequireEdidCore(image.size(), "DecodeEdidFields");
    EdidFields f;
    const std::int32_t revision = image[EdidByte::Revision];
    f.VersionIndex = revision >= 3 ? revision - 3 : revision;
    f.ColorDepthIndex = (image[EdidByte::VideoInput] >> 4) & 0x7;
    f.InterfaceIndex = image[EdidByte::VideoInput] & 0x0F;
    f.ColorFormatIndex = (image[EdidByte::Features] >> 3) & 0x3;
    f.Srgb = (image[EdidByte::Features] >> 2) & 0x1;
    f.ExtensionTag = image[EdidByte::ExtensionTag];
    if (usesDisplayIdBlock(image)) {
        decodeDisplayIdTiming(image, f);
    } else {
        decodeDetailedTiming(image, f);
    }
    f.HTotal = f.HActive + f.HBlank;
    f.VTotal = f.VActive + f.VBlank;
    f.Name = ReadMonitorName(image);
    return f;
}

EdidFieldTexts ShowEdidFields(const EdidFields& fields) {
    const bool displayId = fields.ExtensionTag == DisplayIdExtensionTag;
    const auto shown = [displayId](std::int32_t value) {
        return std::to_string(displayId ? madeEven(value) : std::int64_t{value});
    };
    // A stored number with no item, such as interface 9 in a list of seven, becomes -1 rather than
    // an index past the end.
    const auto selection = [](std::int32_t index, std::size_t items) {
        return index >= 0 && static_cast<std::size_t>(index) < items ? index : -1;
    };
    EdidFieldTexts t;
    char clock[48];
    // The clock counts units of 0.01 MHz: 14850 shows as "148.50MHz".
    std::snprintf(clock, sizeof clock, "%.2fMHz", static_cast<double>(static_cast<float>(fields.PixelClock) / 100.0f));
    t.PixelClock = clock;
    t.Refresh = std::to_string(fields.Refresh);
    t.HTotal = shown(fields.HTotal);
    t.HActive = shown(fields.HActive);
    t.HBlank = shown(fields.HBlank);
    t.HFront = shown(fields.HFront);
    t.HSync = shown(fields.HSync);
    t.VTotal = shown(fields.VTotal);
    t.VActive = shown(fields.VActive);
    t.VBlank = shown(fields.VBlank);
    t.VFront = shown(fields.VFront);
    t.VSync = shown(fields.VSync);
    t.VersionIndex = selection(fields.VersionIndex, EdidVersionItems.size());
    t.ColorDepthIndex = selection(fields.ColorDepthIndex, ColorDepthItems.size());
    t.InterfaceIndex = selection(fields.InterfaceIndex, InterfaceItems.size());
    t.ColorFormatIndex = selection(fields.ColorFormatIndex, ColorFormatItems.size());
    t.Srgb = fields.Srgb != 0;
    t.Name = fields.Name;
    return t;
}

// The boxes for pixel clock and totals are not read; all three are worked out from the sizes and
// the refresh rate, so editing them has no effect.
EdidFields ReadEdidFields(const EdidFieldTexts& texts, std::int32_t previousExtensionTag, std::ostream& out) {
    std::int64_t refresh = LeadingInteger(texts.Refresh);
    std::int64_t hActive = LeadingInteger(texts.HActive);
    std::int64_t hBlank = LeadingInteger(texts.HBlank);
    std::int64_t hFront = LeadingInteger(texts.HFront);
    std::int64_t hSync = LeadingInteger(texts.HSync);
    std::int64_t vActive = LeadingInteger(texts.VActive);
    std::int64_t vBlank = LeadingInteger(texts.VBlank);
    std::int64_t vFront = LeadingInteger(texts.VFront);
    std::int64_t vSync = LeadingInteger(texts.VSync);

    // LeadingInteger can return values up to the 32-bit limits, so the sums need 64 bits.
    std::int64_t vTotal = vActive + vBlank;
    std::int64_t hTotal = hActive + hBlank;
    const std::optional<std::int64_t> clockProduct = product(hTotal, vTotal, refresh);
    // For example 2200 x 1125 x 60 gives 14850, or 148.50 MHz. The 0 used after an overflow goes
    // no further, because `computable` is then false.
    const std::int64_t pixelClock = clockProduct ? *clockProduct / PixelClockDivisor : 0;

    // A timing below the limits keeps the previous tag, so an EDID that had a DisplayID block is
    // still treated as one.
    std::int32_t tag = previousExtensionTag;
    // The cast makes a negative value very large, so -1 counts as above the limit.
    const auto above = [](std::int64_t value, std::uint32_t limit) { return static_cast<std::uint32_t>(value) > limit; };
    if (clockProduct && fitsInt32(pixelClock) &&
        (above(hActive, 4095) || above(vActive, 4095) || above(refresh, 120) ||
         static_cast<std::uint32_t>(pixelClock) >= DisplayIdPixelClockFrom)) {
        // DisplayID fields are stored minus one; real timings use even values.
        tag = DisplayIdExtensionTag;
        for (std::int64_t* value : {&hTotal, &hActive, &hBlank, &hFront, &hSync, &vTotal, &vActive, &vBlank, &vFront, &vSync}) {
            *value = madeEven(*value);
        }
    }
    // Checked after the rounding, which can itself push a value out of range: 2147483647 becomes
    // 2147483648.
    bool computable = clockProduct && fitsInt32(pixelClock);
    for (std::int64_t value : {hTotal, hActive, hBlank, hFront, hSync, vTotal, vActive, vBlank, vFront, vSync}) {
        computable = computable && fitsInt32(value);
    }
    if (!computable) {
        throw InputError("the typed timing is too large: its totals or pixel clock do not fit 32 bits");
    }

    EdidFields f;
    f.PixelClock = static_cast<std::int32_t>(pixelClock);
    f.Refresh = static_cast<std::int32_t>(refresh);
    f.HTotal = static_cast<std::int32_t>(hTotal);
    f.HActive = static_cast<std::int32_t>(hActive);
    f.HBlank = static_cast<std::int32_t>(hBlank);
    f.HFront = static_cast<std::int32_t>(hFront);
    f.HSync = static_cast<std::int32_t>(hSync);
    f.VTotal = static_cast<std::int32_t>(vTotal);
    f.VActive = static_cast<std::int32_t>(vActive);
    f.VBlank = static_cast<std::int32_t>(vBlank);
    f.VFront = static_cast<std::int32_t>(vFront);
    f.VSync = static_cast<std::int32_t>(vSync);
    f.VersionIndex = texts.VersionIndex;
    f.ColorDepthIndex = texts.ColorDepthIndex;
    f.InterfaceIndex = texts.InterfaceIndex;
    f.ColorFormatIndex = texts.ColorFormatIndex;
    f.Srgb = texts.Srgb ? 1 : 0;
    f.ExtensionTag = tag;
    f.Name = texts.Name;
    out << "Flag128=" << hex2(f.ExtensionTag) << "; PClk=" << f.PixelClock << "\r\n";
    return f;
}

// An overflowing clock product counts as needing DisplayID. Unlike ReadEdidFields, this does not
// look at the refresh rate by itself, and a clock equal to DisplayIdPixelClockFrom is not enough.
bool TimingNeedsDisplayId(const EdidFields& f) {
    const std::optional<std::int64_t> clockProduct =
        product(std::int64_t{f.VActive} + f.VBlank, std::int64_t{f.HBlank} + f.HActive, f.Refresh);
    return static_cast<std::uint32_t>(f.HActive) > 4095 || static_cast<std::uint32_t>(f.VActive) > 4095 ||
           !clockProduct || *clockProduct / PixelClockDivisor > DisplayIdPixelClockFrom;
}

// The checks all run before the first byte is written, so an image they refuse is left as it was.
// The clock is computed here from the record's sizes and refresh rate; its PixelClock field is not
// used.
void EncodeEdidFields(std::span<std::uint8_t> image, const EdidFields& f, std::ostream& out) {
    RequireEdidCore(image.size(), "EncodeEdidFields");
    const std::optional<std::int64_t> clockProduct =
        product(std::int64_t{f.VActive} + f.VBlank, std::int64_t{f.HBlank} + f.HActive, f.Refresh);
    const std::int64_t p = clockProduct ? *clockProduct / PixelClockDivisor : -1;
    if (!clockProduct || p < 0 || p > DisplayIdPixelClockMax) {
        throw InputError("the timing's pixel clock does not fit an EDID: it must lie between 0 and "
                                    "167772.15 MHz");
    }

    // An image that already has a DisplayID block keeps it even for a small timing, since the
    // detailed path would put a CTA-861 tag over DisplayID data.
    const bool displayId = TimingNeedsDisplayId(f) || usesDisplayIdBlock(image);
    // A detailed timing descriptor with a pixel clock of 0 is read as a
    // display descriptor: the timing would be lost and its bytes taken for a
    // name or a range.
    if (!displayId && p == 0)
        throw InputError("its pixel clock works out to 0 MHz, and a detailed timing needs at least "
                                    "0.01 MHz; type a refresh rate and sizes that are not 0");
    if (displayId) {
        // 65536 is allowed because sizes are stored less one, and 65535 still fits 16 bits.
        for (const std::int32_t value : {f.HActive, f.HBlank, f.HFront, f.HSync, f.VActive, f.VBlank, f.VFront, f.VSync})
            if (value < 0 || value > DisplayIdFieldMax)
                throw InputError("the timing's sizes do not fit the DisplayID block: each must lie between "
                                            "0 and 65536");
    }

    image[EdidByte::Revision] = low8(std::int64_t{f.VersionIndex} + 3);
    // Adding 8 before the shift sets bit 7, which marks a digital input. Depth index 2 with
    // interface index 5 gives A5.
    image[EdidByte::VideoInput] =
        low8((static_cast<std::uint32_t>(std::int64_t{f.ColorDepthIndex} + 8) << 4) | static_cast<std::uint32_t>(f.InterfaceIndex));
    std::uint8_t features = image[EdidByte::Features];
    // Only bits 3 and 4, and below bit 2, are replaced; the image's other feature bits survive.
    features = static_cast<std::uint8_t>((features & ~0x18) | low8(static_cast<std::uint32_t>(f.ColorFormatIndex) << 3));
    features = static_cast<std::uint8_t>((features & ~0x04) | low8(static_cast<std::uint32_t>(f.Srgb) << 2));
    image[EdidByte::Features] = features;

    if (displayId) {
        encodeDisplayIdTiming(image, f, p);
    } else {
        encodeDetailedTiming(image, f, p);
    }
    // Last, because the sums cover every byte written above and the tag decides whether the
    // DisplayID section gets its own checksum.
    FixEdidChecksums(image);
    out << "buff[128]=" << hex2(image[EdidByte::ExtensionTag]) << "; pclk=" << p << "\r\n";
}

}  // namespace cv1::edid
