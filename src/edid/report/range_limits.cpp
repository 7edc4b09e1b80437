// A range limits descriptor read from its bytes, in every form: libdisplay-
// info 0.2.0 drops a descriptor it finds fault with (GTF without continuous
// frequencies, CVT or bare limits in an EDID 1.3, limits of zero), and the
// report still shows what the monitor states, beside the library's finding.

#include <string>

#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

namespace {

constexpr int OffsetByte = 4;
constexpr int TypeByte = 10;

const char* typeName(int type) {
    switch (type) {
    case 0x00: return "GTF";
    case 0x01: return "bare limits";
    case 0x02: return "secondary GTF";
    case 0x04: return "CVT";
    default: return "reserved";
    }
}

const char* aspectName(int code) {
    switch (code) {
    case 0: return "4:3";
    case 1: return "16:9";
    case 2: return "16:10";
    case 3: return "5:4";
    case 4: return "15:9";
    default: return "reserved";
    }
}

std::string rangeText(double low, double high, const char* unit) {
    return FormatNumbers("%.0f-%.0f ", low, high) + unit;
}

void addSecondaryGtf(const std::uint8_t* d, EdidSection& section) {
    AddField(section, "GTF start frequency", std::to_string(d[12] * 2) + " kHz");
    AddField(section, "GTF C, M, K, J",
             FormatNumbers("%.1f, ", d[13] / 2.0) + std::to_string(d[14] | d[15] << 8) + ", " + std::to_string(d[16]) +
                 FormatNumbers(", %.1f", d[17] / 2.0));
}

void addCvt(const std::uint8_t* d, RangeLimits& limits, EdidSection& section) {
    AddField(section, "CVT version", std::to_string(d[11] >> 4) + "." + std::to_string(d[11] & 0x0F));
    // The clock in 10 MHz steps, less a quarter MHz for each step of the
    // extra precision.
    const int precision = d[12] >> 2;
    if (precision) {
        limits.maxPixelClockMHz -= precision * 0.25;
        AddField(section, "Real max pixel clock", FormatNumbers("%.2f MHz", limits.maxPixelClockMHz));
    }
    const int maxPixels = 8 * ((d[12] & 0x03) << 8 | d[13]);
    AddField(section, "Max active pixels per line", maxPixels ? std::to_string(maxPixels) : std::string("no limit"));
    AddField(section, "Aspect ratios",
             ListOf({{(d[14] & 0x80) != 0, "4:3"},
                     {(d[14] & 0x40) != 0, "16:9"},
                     {(d[14] & 0x20) != 0, "16:10"},
                     {(d[14] & 0x10) != 0, "5:4"},
                     {(d[14] & 0x08) != 0, "15:9"}}));
    AddField(section, "Preferred aspect ratio", aspectName(d[15] >> 5));
    AddField(section, "CVT blanking",
             ListOf({{(d[15] & 0x08) != 0, "standard"}, {(d[15] & 0x10) != 0, "reduced"}}));
    AddField(section, "Scaling",
             ListOf({{(d[16] & 0x80) != 0, "horizontal shrink"},
                     {(d[16] & 0x40) != 0, "horizontal stretch"},
                     {(d[16] & 0x20) != 0, "vertical shrink"},
                     {(d[16] & 0x10) != 0, "vertical stretch"}}));
    AddField(section, "Preferred refresh", d[17] ? std::to_string(d[17]) + " Hz" : std::string("not given"));
}

}  // namespace

RangeLimits RangeLimitsFromDescriptor(const std::uint8_t* d, EdidSection& section) {
    RangeLimits limits;
    // EDID 1.4 adds 255 to a rate whose offset flag is set; the flags are
    // reserved before it, and read all the same, as sources do.
    const int offsets = d[OffsetByte];
    limits.minVerticalHz = d[5] + ((offsets & 0x03) == 0x03 ? 255 : 0);
    limits.maxVerticalHz = d[6] + ((offsets & 0x02) ? 255 : 0);
    limits.minHorizontalKHz = d[7] + ((offsets & 0x0C) == 0x0C ? 255 : 0);
    limits.maxHorizontalKHz = d[8] + ((offsets & 0x08) ? 255 : 0);
    limits.maxPixelClockMHz = d[9] * 10.0;

    const int type = d[TypeByte];
    AddField(section, "Type", typeName(type));
    AddField(section, "Vertical", rangeText(limits.minVerticalHz, limits.maxVerticalHz, "Hz"));
    AddField(section, "Horizontal", rangeText(limits.minHorizontalKHz, limits.maxHorizontalKHz, "kHz"));
    AddField(section, "Max pixel clock",
             d[9] ? FormatNumbers("%.0f MHz", limits.maxPixelClockMHz) : std::string("not given"));
    if (type == 0x02) addSecondaryGtf(d, section);
    // A CVT part is shown in an EDID 1.3 too, where it is not allowed (the
    // library's finding says so): sources that read it act on it.
    if (type == 0x04) addCvt(d, limits, section);
    return limits;
}

}  // namespace cv1::edid::report_parts
