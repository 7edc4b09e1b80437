// Timings in the report's form, from what libdisplay-info decodes and from
// the formulas and tables of the standards.

#include <cstdio>

#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

namespace {

char polarity(bool positive) { return positive ? 'P' : 'N'; }

// Established timings I and II: the library gives a flag for each; their
// timings are written out here (DMT where the timing is a DMT one, the makers'
// published ones for the IBM and Apple modes), as 0.2.0 has no table for them.
struct EstablishedTiming {
    // Points to the library's flag for this row, so that one loop can test all the rows instead of
    // one condition for each mode.
    bool di_edid_established_timings_i_ii::*flag;
    const char* label;
    int h, hFront, hSync, hBack;
    int v, vFront, vSync, vBack;
    double pixelClockMHz;
    char hPolarity, vPolarity;
    bool interlaced;
};

// No refresh rate is stored, because it follows from the clock and the totals. The first row has
// 720+18+108+54 = 900 pixels by 400+12+2+35 = 449 lines, and 28.32 MHz over those gives about
// 70.08 Hz. A changed porch therefore changes the rate shown.
constexpr EstablishedTiming EstablishedTable[] = {
    {&di_edid_established_timings_i_ii::has_720x400_70hz, "IBM", 720, 18, 108, 54, 400, 12, 2, 35, 28.32, 'N', 'P', false},
    {&di_edid_established_timings_i_ii::has_720x400_88hz, "IBM", 720, 18, 108, 54, 400, 12, 2, 35, 35.5, 'N', 'P', false},
    {&di_edid_established_timings_i_ii::has_640x480_60hz, "DMT 0x04", 640, 16, 96, 48, 480, 10, 2, 33, 25.175, 'N', 'N', false},
    {&di_edid_established_timings_i_ii::has_640x480_67hz, "Apple", 640, 64, 64, 96, 480, 3, 3, 39, 30.24, 'N', 'N', false},
    {&di_edid_established_timings_i_ii::has_640x480_72hz, "DMT 0x05", 640, 24, 40, 128, 480, 9, 3, 28, 31.5, 'N', 'N', false},
    {&di_edid_established_timings_i_ii::has_640x480_75hz, "DMT 0x06", 640, 16, 64, 120, 480, 1, 3, 16, 31.5, 'N', 'N', false},
    {&di_edid_established_timings_i_ii::has_800x600_56hz, "DMT 0x08", 800, 24, 72, 128, 600, 1, 2, 22, 36.0, 'P', 'P', false},
    {&di_edid_established_timings_i_ii::has_800x600_60hz, "DMT 0x09", 800, 40, 128, 88, 600, 1, 4, 23, 40.0, 'P', 'P', false},
    {&di_edid_established_timings_i_ii::has_800x600_72hz, "DMT 0x0A", 800, 56, 120, 64, 600, 37, 6, 23, 50.0, 'P', 'P', false},
    {&di_edid_established_timings_i_ii::has_800x600_75hz, "DMT 0x0B", 800, 16, 80, 160, 600, 1, 3, 21, 49.5, 'P', 'P', false},
    {&di_edid_established_timings_i_ii::has_832x624_75hz, "Apple", 832, 32, 64, 224, 624, 1, 3, 39, 57.284, 'N', 'N', false},
    {&di_edid_established_timings_i_ii::has_1024x768_87hz_interlaced, "DMT 0x0F", 1024, 8, 176, 56, 768, 0, 4, 20, 44.9, 'P', 'P', true},
    {&di_edid_established_timings_i_ii::has_1024x768_60hz, "DMT 0x10", 1024, 24, 136, 160, 768, 3, 6, 29, 65.0, 'N', 'N', false},
    {&di_edid_established_timings_i_ii::has_1024x768_70hz, "DMT 0x11", 1024, 24, 136, 144, 768, 3, 6, 29, 75.0, 'N', 'N', false},
    {&di_edid_established_timings_i_ii::has_1024x768_75hz, "DMT 0x12", 1024, 16, 96, 176, 768, 1, 3, 28, 78.75, 'P', 'P', false},
    {&di_edid_established_timings_i_ii::has_1280x1024_75hz, "DMT 0x24", 1280, 16, 144, 248, 1024, 1, 3, 38, 135.0, 'P', 'P', false},
    {&di_edid_established_timings_i_ii::has_1152x870_75hz, "Apple", 1152, 32, 128, 144, 870, 3, 3, 39, 100.0, 'N', 'N', false},
};


}  // namespace

// Appends one timing for each flag set, in table order. Nothing is compared with the timings
// already in the report, so a mode the EDID also states in another way is listed again under its
// own kind.
void DecodeEstablished(const di_edid_established_timings_i_ii& flags, EdidReport& report) {
    for (const EstablishedTiming& e : EstablishedTable) {
        if (!(flags.*(e.flag))) continue;
        EdidTiming t;
        t.kind = TimingKind::Established;
        t.block = 0;
        t.label = e.label;
        t.hActive = e.h;
        t.hFront = e.hFront;
        t.hSync = e.hSync;
        t.hBack = e.hBack;
        t.vActive = e.v;
        t.vFront = e.vFront;
        t.vSync = e.vSync;
        t.vBack = e.vBack;
        t.pixelClockMHz = e.pixelClockMHz;
        t.hPolarity = e.hPolarity;
        t.vPolarity = e.vPolarity;
        t.interlaced = e.interlaced;
        report.timings.push_back(t);
    }
}

// The caller counts the descriptors, and `number` serves the label alone. refreshGivenHz stays
// zero, since a detailed timing carries the clock and blanking its rate follows from.
EdidTiming FromDetailed(const di_edid_detailed_timing_def& d, int block, int number) {
    EdidTiming t;
    t.kind = TimingKind::Detailed;
    t.block = block;
    t.label = "DTD " + std::to_string(number);
    t.interlaced = d.interlaced;
    t.hActive = d.horiz_video;
    // The descriptor gives an interlaced timing's lines per field; the report
    // speaks of frames, as edid-decode does.
    t.vActive = d.interlaced ? d.vert_video * 2 : d.vert_video;
    t.pixelClockMHz = d.pixel_clock_hz / 1e6;
    t.hFront = d.horiz_front_porch;
    t.hSync = d.horiz_sync_pulse;
    // The blanking includes the borders on both sides of the picture.
    t.hBorder = d.horiz_border;
    t.vBorder = d.vert_border;
    // The borders are taken off because hTotal() adds them again. A blanking of 280 with front
    // porch 88, sync 44 and borders of 8 leaves 280-88-44-16 = 132, and 1920+16+88+44+132 is still
    // 1920+280 = 2200.
    t.hBack = d.horiz_blank - d.horiz_front_porch - d.horiz_sync_pulse - 2 * d.horiz_border;
    // Unlike the active lines, the vertical porches and sync are not doubled for an interlaced
    // timing; they stay as the descriptor gives them.
    t.vFront = d.vert_front_porch;
    t.vSync = d.vert_sync_pulse;
    t.vBack = d.vert_blank - d.vert_front_porch - d.vert_sync_pulse - 2 * d.vert_border;
    // The library sets the pointer that matches the sync type. With neither set, as for analog
    // sync, both polarities keep their '?'.
    if (d.digital_separate) {
        t.hPolarity = polarity(d.digital_separate->sync_horiz_polarity == DI_EDID_DETAILED_TIMING_DEF_SYNC_POSITIVE);
        t.vPolarity = polarity(d.digital_separate->sync_vert_polarity == DI_EDID_DETAILED_TIMING_DEF_SYNC_POSITIVE);
    } else if (d.digital_composite) {
        // A composite sync yields a horizontal polarity alone, so the vertical one stays '?'.
        t.hPolarity = polarity(d.digital_composite->sync_horiz_polarity == DI_EDID_DETAILED_TIMING_DEF_SYNC_POSITIVE);
    }
    t.imageWidthMm = d.horiz_image_mm;
    t.imageHeightMm = d.vert_image_mm;
    return t;
}

// The kind comes from the caller, because a DMT entry can be reached from different parts of an
// EDID and has to be listed under the one that named it.
EdidTiming FromDmt(const di_dmt_timing& d, TimingKind kind, int block) {
    EdidTiming t;
    t.kind = kind;
    t.block = block;
    char label[16];
    std::snprintf(label, sizeof label, "DMT 0x%02X", d.dmt_id);
    t.label = label;
    t.hActive = d.horiz_video;
    t.vActive = d.vert_video;
    t.pixelClockMHz = d.pixel_clock_hz / 1e6;
    t.hFront = d.horiz_front_porch;
    t.hSync = d.horiz_sync_pulse;
    // The borders are not subtracted here, unlike in FromDetailed, as DMT counts them apart from
    // the blanking. For DMT 0x04 that gives 640+2*8+8+96+40 = 800 pixels. The established table
    // reaches the same 800 with the borders counted into its porches, 16 and 48.
    t.hBack = d.horiz_blank - d.horiz_front_porch - d.horiz_sync_pulse;
    t.vFront = d.vert_front_porch;
    t.vSync = d.vert_sync_pulse;
    t.vBack = d.vert_blank - d.vert_front_porch - d.vert_sync_pulse;
    // DMT 0x04 (640x480 at 60 Hz) has borders outside its blanking.
    t.hBorder = d.horiz_border;
    t.vBorder = d.vert_border;
    t.refreshGivenHz = d.refresh_rate_hz;
    return t;
}

// The format describes the VIC itself, while `native` and `only420` depend on the data block that
// listed it, so the caller passes them in. The active lines are taken as they are, with no
// doubling for interlaced formats.
EdidTiming FromVic(const di_cta_video_format& f, int block, bool native, bool only420) {
    EdidTiming t;
    t.kind = TimingKind::Vic;
    t.block = block;
    char label[16];
    // The padding to three places keeps the labels of one- to three-digit VICs equally long.
    std::snprintf(label, sizeof label, "VIC %3u", static_cast<unsigned>(f.vic));
    t.label = label;
    t.hActive = f.h_active;
    t.vActive = f.v_active;
    t.interlaced = f.interlaced;
    t.evenFields = f.even_v_total;
    t.pixelClockMHz = static_cast<double>(f.pixel_clock_hz) / 1e6;
    t.hFront = f.h_front;
    t.hSync = f.h_sync;
    t.hBack = f.h_back;
    t.vFront = f.v_front;
    t.vSync = f.v_sync;
    t.vBack = f.v_back;
    t.hPolarity = polarity(f.h_sync_polarity == DI_CTA_VIDEO_FORMAT_SYNC_POSITIVE);
    t.vPolarity = polarity(f.v_sync_polarity == DI_CTA_VIDEO_FORMAT_SYNC_POSITIVE);
    t.native = native;
    t.ycbcr420Only = only420;
    // The shape has to be stated because pixels need not be square: 720x576 reduces to 5:4 but is
    // sent as 4:3 or 16:9. Any other value leaves the text empty, and the aspect then comes from
    // the pixel ratio.
    switch (f.picture_aspect_ratio) {
    case DI_CTA_VIDEO_FORMAT_PICTURE_ASPECT_RATIO_4_3: t.pictureAspect = "4:3"; break;
    case DI_CTA_VIDEO_FORMAT_PICTURE_ASPECT_RATIO_16_9: t.pictureAspect = "16:9"; break;
    case DI_CTA_VIDEO_FORMAT_PICTURE_ASPECT_RATIO_64_27: t.pictureAspect = "64:27"; break;
    case DI_CTA_VIDEO_FORMAT_PICTURE_ASPECT_RATIO_256_135: t.pictureAspect = "256:135"; break;
    }
    return t;
}

// A standard timing outside DMT is computed: with CVT for EDID 1.4, with
// GTF's default parameters before it, as sources do.
EdidTiming FromStandard(const di_edid_standard_timing& s, int block, bool edid14) {
    // DMT comes first, since a published timing takes precedence over a computed one. A null
    // result means DMT has no entry for this code.
    if (const di_dmt_timing* dmt = di_edid_standard_timing_get_dmt(&s)) {
        return FromDmt(*dmt, TimingKind::Standard, block);
    }
    EdidTiming t;
    t.kind = TimingKind::Standard;
    t.block = block;
    t.hActive = s.horiz_video;
    // A standard timing holds a width and an aspect ratio, not a height, so the library works out
    // the lines: 1440 pixels at 16:10 make 900.
    t.vActive = di_edid_standard_timing_get_vert_video(&s);
    t.refreshGivenHz = s.refresh_rate_hz;
    if (edid14)
        return FromCvt(t.hActive, t.vActive, s.refresh_rate_hz, DI_CVT_REDUCED_BLANKING_NONE, TimingKind::Standard, block);
    t.label = "GTF";
    di_gtf_options options{};
    options.h_pixels = t.hActive;
    options.v_lines = t.vActive;
    // Tells the formula that the requested frequency is the frame rate; GTF can also start from a
    // line rate or a pixel clock.
    options.ip_param = DI_GTF_IP_PARAM_V_FRAME_RATE;
    options.ip_freq_rqd = s.refresh_rate_hz;
    options.m = DI_GTF_DEFAULT_M;
    options.c = DI_GTF_DEFAULT_C;
    options.k = DI_GTF_DEFAULT_K;
    options.j = DI_GTF_DEFAULT_J;
    di_gtf_timing g{};
    di_gtf_compute(&g, &options);
    t.pixelClockMHz = g.pixel_freq_mhz;
    t.hFront = g.h_front_porch;
    t.hSync = g.h_sync;
    t.hBack = g.h_back_porch;
    t.vFront = g.v_front_porch;
    t.vSync = g.v_sync;
    t.vBack = g.v_back_porch;
    t.hPolarity = 'N';
    t.vPolarity = 'P';
    // Written as !(x > 0) so that a NaN clock is caught too, which x <= 0 would let through. With
    // all blanking zero, hasBlanking() is false and refreshGivenHz, set above, supplies the rate.
    if (!(t.pixelClockMHz > 0) || t.hTotal() <= 0 || t.vTotal() <= 0) {
        // A code the formula cannot work with: keep size and rate only.
        t.pixelClockMHz = 0;
        t.hFront = t.hSync = t.hBack = t.vFront = t.vSync = t.vBack = 0;
    }
    return t;
}

// 0.2.0 skips only the code 01 01 as unused; a first byte of 00 (reserved)
// or 01 (256 pixels, which no code can mean) marks an unused slot as well, as
// monitors fill them with 00 00 or 01 00. Checked here by hand.
bool UsedStandardTiming(const di_edid_standard_timing& s) { return s.horiz_video > 256; }

// The preferred mark goes into the label because EdidTiming has no field for it. The clock is
// already in MHz, and the offset is the front porch, so the back porch is what remains of the
// blanking.
EdidTiming FromDisplayId(const di_displayid_type_i_ii_vii_timing& d, int block) {
    EdidTiming t;
    t.kind = TimingKind::DisplayId;
    t.block = block;
    t.label = d.preferred ? "DisplayID (preferred)" : "DisplayID";
    t.hActive = d.horiz_active;
    t.vActive = d.vert_active;
    t.interlaced = d.interlaced;
    t.pixelClockMHz = d.pixel_clock_mhz;
    t.hFront = d.horiz_offset;
    t.hSync = d.horiz_sync_width;
    t.hBack = d.horiz_blank - d.horiz_offset - d.horiz_sync_width;
    t.vFront = d.vert_offset;
    t.vSync = d.vert_sync_width;
    t.vBack = d.vert_blank - d.vert_offset - d.vert_sync_width;
    t.hPolarity = polarity(d.horiz_sync_polarity == DI_DISPLAYID_TYPE_I_II_VII_TIMING_SYNC_POSITIVE);
    t.vPolarity = polarity(d.vert_sync_polarity == DI_DISPLAYID_TYPE_I_II_VII_TIMING_SYNC_POSITIVE);
    return t;
}

// The blanking version decides the label, the formula and the sync polarities together. CVT rounds
// the pixel clock down to a step, so the resulting rate can miss the request: 1920x1080 at 60 Hz
// gets 173 MHz and about 59.96 Hz.
EdidTiming FromCvt(int hActive, int vActive, double refreshHz, di_cvt_reduced_blanking_version blanking, TimingKind kind,
                   int block) {
    const bool reduced = blanking != DI_CVT_REDUCED_BLANKING_NONE;
    EdidTiming t;
    t.kind = kind;
    t.block = block;
    t.label = !reduced ? "CVT" : blanking == DI_CVT_REDUCED_BLANKING_V1 ? "CVT-RB" : "CVT-RB2";
    t.hActive = hActive;
    t.vActive = vActive;
    t.refreshGivenHz = refreshHz;
    // Options not set below stay zero, which leaves margins and interlacing off.
    di_cvt_options options{};
    options.red_blank_ver = blanking;
    options.h_pixels = hActive;
    options.v_lines = vActive;
    options.ip_freq_rqd = refreshHz;
    di_cvt_timing c{};
    di_cvt_compute(&c, &options);
    t.pixelClockMHz = c.act_pixel_freq;
    // The library computes in floating point; the casts drop any fraction.
    t.hFront = static_cast<int>(c.h_front_porch);
    t.hSync = static_cast<int>(c.h_sync);
    t.hBack = static_cast<int>(c.h_back_porch);
    t.vFront = static_cast<int>(c.v_front_porch);
    t.vSync = static_cast<int>(c.v_sync);
    t.vBack = static_cast<int>(c.v_back_porch);
    // Reduced blanking syncs positive horizontally and negative vertically,
    // standard CVT the other way round.
    t.hPolarity = reduced ? 'P' : 'N';
    t.vPolarity = reduced ? 'N' : 'P';
    // FromStandard returns this result unchecked for EDID 1.4, so the fallback to size and rate
    // has to happen here as well.
    if (!(t.pixelClockMHz > 0) || t.hTotal() <= 0 || t.vTotal() <= 0) {
        // A size and rate the formula cannot work with.
        t.pixelClockMHz = 0;
        t.hFront = t.hSync = t.hBack = t.vFront = t.vSync = t.vBack = 0;
    }
    return t;
}

}  // namespace cv1::edid::report_parts
