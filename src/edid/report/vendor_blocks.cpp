// The vendor-specific data blocks sources act on, read from their bytes
// (libdisplay-info 0.2.0 skips every vendor block): HDMI's (the source
// physical address, the TMDS clock, deep colour, the HDMI VICs), the HDMI
// Forum's (TMDS character rate, SCDC, 4:2:0 deep colour, FRL, VRR) and AMD's
// FreeSync range.

#include <string>

#include "edid/report/data_blocks.h"
#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

namespace {

// An HDMI VIC is the 4K format of one CTA-861 VIC.
int ctaVicOfHdmiVic(int hdmiVic) {
    switch (hdmiVic) {
    case 1: return 95;  // 3840x2160 30 Hz
    case 2: return 94;  // 3840x2160 25 Hz
    case 3: return 93;  // 3840x2160 24 Hz
    case 4: return 98;  // 4096x2160 24 Hz
    default: return 0;
    }
}

void decodeHdmi(std::span<const std::uint8_t> p, int block, EdidSection& section, EdidReport& report) {
    if (p.size() < 2) {
        AddField(section, "HDMI", "vendor block too short for a physical address");
        return;
    }
    AddField(section, "HDMI source physical address", std::to_string(p[0] >> 4) + "." + std::to_string(p[0] & 0x0F) +
                                                          "." + std::to_string(p[1] >> 4) + "." +
                                                          std::to_string(p[1] & 0x0F));
    if (p.size() < 3) return;
    AddField(section, "HDMI deep color",
             ListOf({{(p[2] & 0x40) != 0, "48-bit"},
                     {(p[2] & 0x20) != 0, "36-bit"},
                     {(p[2] & 0x10) != 0, "30-bit"},
                     {(p[2] & 0x08) != 0, "YCbCr 4:4:4"}}));
    AddField(section, "HDMI ACP, ISRC, ISRC2 (Supports_AI)", YesNo(p[2] & 0x80));
    AddField(section, "HDMI dual-link DVI", YesNo(p[2] & 0x01));
    if (p.size() < 4) return;
    AddField(section, "HDMI max TMDS clock", p[3] ? std::to_string(p[3] * 5) + " MHz" : std::string("not given"));
    if (p.size() < 5) return;
    const std::uint8_t flags = p[4];
    std::size_t at = 5;
    if (flags & 0x80) {
        if (at + 2 > p.size()) return;
        AddField(section, "HDMI latency (video, audio)",
                 std::to_string(p[at]) + ", " + std::to_string(p[at + 1]));
        at += 2;
    }
    if (flags & 0x40) {
        if (at + 2 > p.size()) return;
        AddField(section, "HDMI interlaced latency (video, audio)",
                 std::to_string(p[at]) + ", " + std::to_string(p[at + 1]));
        at += 2;
    }
    if (!(flags & 0x20) || at + 2 > p.size()) return;
    AddField(section, "HDMI 3D", YesNo(p[at] & 0x80));
    const std::size_t vicCount = p[at + 1] >> 5;
    at += 2;
    std::string vics;
    for (std::size_t i = 0; i < vicCount && at + i < p.size(); ++i) {
        const int hdmiVic = p[at + i];
        if (!vics.empty()) vics += ", ";
        vics += std::to_string(hdmiVic);
        const di_cta_video_format* format = di_cta_video_format_from_vic(static_cast<std::uint8_t>(ctaVicOfHdmiVic(hdmiVic)));
        if (!format) continue;
        EdidTiming t = FromVic(*format, block, false, false);
        t.label = "HDMI VIC " + std::to_string(hdmiVic);
        report.timings.push_back(t);
    }
    if (!vics.empty()) AddField(section, "HDMI VICs", vics);
}

void decodeHdmiForum(std::span<const std::uint8_t> p, EdidSection& section) {
    if (p.empty()) return;
    AddField(section, "HDMI Forum version", std::to_string(p[0]));
    if (p.size() < 3) return;
    AddField(section, "HDMI Forum max TMDS character rate",
             p[1] ? std::to_string(p[1] * 5) + " MHz" : std::string("not given"));
    AddField(section, "HDMI Forum SCDC", YesNo(p[2] & 0x80));
    AddField(section, "HDMI Forum scrambling below 340 Mcsc", YesNo(p[2] & 0x08));
    if (p.size() < 4) return;
    AddField(section, "HDMI Forum deep color 4:2:0",
             ListOf({{(p[3] & 0x04) != 0, "48-bit"}, {(p[3] & 0x02) != 0, "36-bit"}, {(p[3] & 0x01) != 0, "30-bit"}}));
    static const char* const FrlRates[] = {"none",
                                           "3 Gbps on 3 lanes",
                                           "6 Gbps on 3 lanes",
                                           "6 Gbps on 4 lanes",
                                           "8 Gbps on 4 lanes",
                                           "10 Gbps on 4 lanes",
                                           "12 Gbps on 4 lanes"};
    const int frl = p[3] >> 4;
    AddField(section, "HDMI Forum max FRL rate", frl < 7 ? FrlRates[frl] : std::string("reserved"));
    if (p.size() < 5) return;
    AddField(section, "HDMI Forum ALLM", YesNo(p[4] & 0x02));
    if (p.size() < 7) return;
    const int vrrMin = p[5] & 0x3F;
    const int vrrMax = (p[5] >> 6) << 8 | p[6];
    if (vrrMin || vrrMax) AddField(section, "HDMI Forum VRR", std::to_string(vrrMin) + "-" + std::to_string(vrrMax) + " Hz");
}

void decodeAmd(std::span<const std::uint8_t> p, EdidSection& section) {
    if (p.size() < 4) {
        AddField(section, "AMD FreeSync", "vendor block too short for a refresh range");
        return;
    }
    AddField(section, "AMD FreeSync version", std::to_string(p[0]) + "." + std::to_string(p[1]));
    AddField(section, "AMD FreeSync refresh range", std::to_string(p[2]) + "-" + std::to_string(p[3]) + " Hz");
}

}  // namespace

bool DecodeVendorBlock(const CtaDataBlock& data, int block, EdidSection& section, EdidReport& report) {
    if (data.tag != 3) return false;
    switch (data.oui) {
    case HdmiOui: decodeHdmi(data.payload, block, section, report); return true;
    case HdmiForumOui: decodeHdmiForum(data.payload, section); return true;
    case AmdOui: decodeAmd(data.payload, section); return true;
    default: return false;
    }
}

}  // namespace cv1::edid::report_parts
