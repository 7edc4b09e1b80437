#pragma once

// The fields the EDID editor shows and edits: timing numbers, a few header
// choices and the monitor name, and how they move between an image and the
// editor's boxes.

#include <array>
#include <cstdint>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

namespace cv1::edid {

// From this pixel clock (units of 10 kHz) on, a timing no longer fits a
// detailed timing descriptor: it goes into a DisplayID block instead.
inline constexpr std::int32_t DisplayIdPixelClockFrom = 60000;

struct EdidFields {
    std::int32_t PixelClock = 0;  // units of 10 kHz
    std::int32_t Refresh = 0;     // Hz
    std::int32_t HTotal = 0;
    std::int32_t HActive = 0;
    std::int32_t HBlank = 0;
    std::int32_t HFront = 0;
    std::int32_t HSync = 0;
    std::int32_t VTotal = 0;
    std::int32_t VActive = 0;
    std::int32_t VBlank = 0;
    std::int32_t VFront = 0;
    std::int32_t VSync = 0;
    std::int32_t VersionIndex = 0;
    std::int32_t ColorDepthIndex = 0;
    std::int32_t InterfaceIndex = 0;
    std::int32_t ColorFormatIndex = 0;
    std::int32_t Srgb = 0;
    // Byte 128 of the last decoded image, or 0x70 once the typed timing needs
    // the DisplayID block.
    std::int32_t ExtensionTag = 0;
    std::string Name;

    bool operator==(const EdidFields&) const = default;
};

// Items of the editor's choice lists, by index.
extern const std::array<std::string_view, 2> EdidVersionItems;
extern const std::array<std::string_view, 8> ColorDepthItems;
extern const std::array<std::string_view, 7> InterfaceItems;
extern const std::array<std::string_view, 4> ColorFormatItems;

// What the editor's controls hold: the boxes' texts, the selected item of each
// choice list (-1 for none) and the sRGB check box.
struct EdidFieldTexts {
    std::string PixelClock;
    std::string Refresh;
    std::string HTotal;
    std::string HActive;
    std::string HBlank;
    std::string HFront;
    std::string HSync;
    std::string VTotal;
    std::string VActive;
    std::string VBlank;
    std::string VFront;
    std::string VSync;
    std::int32_t VersionIndex = -1;
    std::int32_t ColorDepthIndex = -1;
    std::int32_t InterfaceIndex = -1;
    std::int32_t ColorFormatIndex = -1;
    bool Srgb = false;
    std::string Name;

    bool operator==(const EdidFieldTexts&) const = default;
};

// Reads the timing from the DisplayID block when block 1 is one and the only
// extension, otherwise from the first detailed timing descriptor. DisplayID
// values come out as stored (one less than the real value).
EdidFields DecodeEdidFields(std::span<const std::uint8_t> image);

// What the editor shows for a record. Odd values of a DisplayID timing are
// shown one higher, which undoes the stored "minus one" for the even values
// real timings use.
EdidFieldTexts ShowEdidFields(const EdidFields& fields);

// The record from the editor's controls, with totals and pixel clock worked
// out from the typed values. A timing that needs the DisplayID block is marked
// with ExtensionTag 0x70 and its odd values made even; otherwise the tag stays
// previousExtensionTag. Writes the "Flag128=..." line to `out`. Throws
// InputError when the typed numbers are too large to compute with.
EdidFields ReadEdidFields(const EdidFieldTexts& texts, std::int32_t previousExtensionTag,
                          std::ostream& out = std::cout);

// Whether the record's timing is too large for a detailed timing descriptor:
// an active size over 4095 or a pixel clock, worked out from the typed values,
// over 600.00 MHz.
bool TimingNeedsDisplayId(const EdidFields& fields);

// Writes the record into blocks 0 and 1 of the image, in the detailed timing
// descriptor when it fits there and in the DisplayID block otherwise, then
// fixes the checksums and writes the "buff[128]=..." line to `out`. Throws
// InputError, with the image unchanged, when the pixel clock does
// not fit the 24 bits of the DisplayID block.
void EncodeEdidFields(std::span<std::uint8_t> image, const EdidFields& fields, std::ostream& out = std::cout);

}  // namespace cv1::edid
