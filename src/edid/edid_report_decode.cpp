// The decode proper: libdisplay-info parses, this file turns what it returns
// into the report's sections and timings.

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "edid/edid_report_parts.h"
#include "edid/libdisplay_info.h"

namespace cv1::edid::report_parts {

namespace {

std::string yesNo(bool value) { return value ? "yes" : "no"; }

// Joins the names whose flag is set, "none" when none is.
std::string listOf(std::initializer_list<std::pair<bool, const char*>> flags) {
    std::string text;
    for (const auto& [set, name] : flags) {
        if (!set) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text.empty() ? "none" : text;
}

EdidSection makeSection(std::string title, int block) { return {std::move(title), block, {}}; }

void add(EdidSection& section, std::string name, std::string value) {
    section.fields.push_back({std::move(name), std::move(value)});
}

char polarity(bool positive) { return positive ? 'P' : 'N'; }

EdidTiming fromDetailed(const di_edid_detailed_timing_def& d, int block, int number) {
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
    t.hBack = d.horiz_blank - d.horiz_front_porch - d.horiz_sync_pulse - 2 * d.horiz_border;
    t.vFront = d.vert_front_porch;
    t.vSync = d.vert_sync_pulse;
    t.vBack = d.vert_blank - d.vert_front_porch - d.vert_sync_pulse - 2 * d.vert_border;
    if (d.digital_separate) {
        t.hPolarity = polarity(d.digital_separate->sync_horiz_polarity == DI_EDID_DETAILED_TIMING_DEF_SYNC_POSITIVE);
        t.vPolarity = polarity(d.digital_separate->sync_vert_polarity == DI_EDID_DETAILED_TIMING_DEF_SYNC_POSITIVE);
    } else if (d.digital_composite) {
        t.hPolarity = polarity(d.digital_composite->sync_horiz_polarity == DI_EDID_DETAILED_TIMING_DEF_SYNC_POSITIVE);
    }
    t.imageWidthMm = d.horiz_image_mm;
    t.imageHeightMm = d.vert_image_mm;
    return t;
}

EdidTiming fromDmt(const di_dmt_timing& d, TimingKind kind, int block) {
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

EdidTiming fromVic(const di_cta_video_format& f, int block, bool native, bool only420) {
    EdidTiming t;
    t.kind = TimingKind::Vic;
    t.block = block;
    char label[16];
    std::snprintf(label, sizeof label, "VIC %3u", static_cast<unsigned>(f.vic));
    t.label = label;
    t.hActive = f.h_active;
    t.vActive = f.v_active;
    t.interlaced = f.interlaced;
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
EdidTiming fromStandard(const di_edid_standard_timing& s, int block, bool edid14) {
    if (const di_dmt_timing* dmt = di_edid_standard_timing_get_dmt(&s)) {
        return fromDmt(*dmt, TimingKind::Standard, block);
    }
    EdidTiming t;
    t.kind = TimingKind::Standard;
    t.block = block;
    t.hActive = s.horiz_video;
    t.vActive = di_edid_standard_timing_get_vert_video(&s);
    t.refreshGivenHz = s.refresh_rate_hz;
    if (edid14) {
        t.label = "CVT";
        di_cvt_options options{};
        options.red_blank_ver = DI_CVT_REDUCED_BLANKING_NONE;
        options.h_pixels = t.hActive;
        options.v_lines = t.vActive;
        options.ip_freq_rqd = s.refresh_rate_hz;
        di_cvt_timing c{};
        di_cvt_compute(&c, &options);
        t.pixelClockMHz = c.act_pixel_freq;
        t.hFront = static_cast<int>(c.h_front_porch);
        t.hSync = static_cast<int>(c.h_sync);
        t.hBack = static_cast<int>(c.h_back_porch);
        t.vFront = static_cast<int>(c.v_front_porch);
        t.vSync = static_cast<int>(c.v_sync);
        t.vBack = static_cast<int>(c.v_back_porch);
        t.hPolarity = 'N';
        t.vPolarity = 'P';
    } else {
        t.label = "GTF";
        di_gtf_options options{};
        options.h_pixels = t.hActive;
        options.v_lines = t.vActive;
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
    }
    if (!(t.pixelClockMHz > 0) || t.hTotal() <= 0 || t.vTotal() <= 0) {
        // A code the formulas cannot work with: keep size and rate only.
        t.pixelClockMHz = 0;
        t.hFront = t.hSync = t.hBack = t.vFront = t.vSync = t.vBack = 0;
    }
    return t;
}

// 0.2.0 skips only the code 01 01 as unused; a first byte of 00 (reserved)
// or 01 (256 pixels, which no code can mean) marks an unused slot as well, as
// monitors fill them with 00 00 or 01 00. Checked here by hand.
bool usedStandardTiming(const di_edid_standard_timing& s) { return s.horiz_video > 256; }

EdidTiming fromDisplayId(const di_displayid_type_i_ii_vii_timing& d, int block) {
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

// Established timings I and II: the library gives a flag for each; their
// timings are written out here (DMT where the timing is a DMT one, the makers'
// published ones for the IBM and Apple modes), as 0.2.0 has no table for them.
struct EstablishedTiming {
    bool di_edid_established_timings_i_ii::*flag;
    const char* label;
    int h, hFront, hSync, hBack;
    int v, vFront, vSync, vBack;
    double pixelClockMHz;
    char hPolarity, vPolarity;
    bool interlaced;
};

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

void decodeEstablished(const di_edid_established_timings_i_ii& flags, EdidReport& report) {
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

const char* interfaceName(di_edid_video_input_digital_interface value) {
    switch (value) {
    case DI_EDID_VIDEO_INPUT_DIGITAL_DVI: return "DVI";
    case DI_EDID_VIDEO_INPUT_DIGITAL_HDMI_A: return "HDMI-a";
    case DI_EDID_VIDEO_INPUT_DIGITAL_HDMI_B: return "HDMI-b";
    case DI_EDID_VIDEO_INPUT_DIGITAL_MDDI: return "MDDI";
    case DI_EDID_VIDEO_INPUT_DIGITAL_DISPLAYPORT: return "DisplayPort";
    default: return "undefined";
    }
}

const char* colorTypeName(di_edid_display_color_type value) {
    switch (value) {
    case DI_EDID_DISPLAY_COLOR_MONOCHROME: return "monochrome or grayscale";
    case DI_EDID_DISPLAY_COLOR_RGB: return "RGB color";
    case DI_EDID_DISPLAY_COLOR_NON_RGB: return "non-RGB color";
    default: return "undefined";
    }
}

const char* rangeTypeName(di_edid_display_range_limits_type value) {
    switch (value) {
    case DI_EDID_DISPLAY_RANGE_LIMITS_BARE: return "bare limits";
    case DI_EDID_DISPLAY_RANGE_LIMITS_DEFAULT_GTF: return "GTF";
    case DI_EDID_DISPLAY_RANGE_LIMITS_SECONDARY_GTF: return "secondary GTF";
    case DI_EDID_DISPLAY_RANGE_LIMITS_CVT: return "CVT";
    }
    return "unknown";
}

const char* audioFormatName(di_cta_audio_format value) {
    switch (value) {
    case DI_CTA_AUDIO_FORMAT_LPCM: return "Linear PCM";
    case DI_CTA_AUDIO_FORMAT_AC3: return "AC-3";
    case DI_CTA_AUDIO_FORMAT_MPEG1: return "MPEG-1";
    case DI_CTA_AUDIO_FORMAT_MP3: return "MP3";
    case DI_CTA_AUDIO_FORMAT_MPEG2: return "MPEG-2";
    case DI_CTA_AUDIO_FORMAT_AAC_LC: return "AAC LC";
    case DI_CTA_AUDIO_FORMAT_DTS: return "DTS";
    case DI_CTA_AUDIO_FORMAT_ATRAC: return "ATRAC";
    case DI_CTA_AUDIO_FORMAT_ONE_BIT_AUDIO: return "One Bit Audio";
    case DI_CTA_AUDIO_FORMAT_ENHANCED_AC3: return "Enhanced AC-3";
    case DI_CTA_AUDIO_FORMAT_DTS_HD: return "DTS-HD";
    case DI_CTA_AUDIO_FORMAT_MAT: return "MAT";
    case DI_CTA_AUDIO_FORMAT_DST: return "DST";
    case DI_CTA_AUDIO_FORMAT_WMA_PRO: return "WMA Pro";
    case DI_CTA_AUDIO_FORMAT_MPEG4_HE_AAC: return "MPEG-4 HE AAC";
    case DI_CTA_AUDIO_FORMAT_MPEG4_HE_AAC_V2: return "MPEG-4 HE AAC v2";
    case DI_CTA_AUDIO_FORMAT_MPEG4_AAC_LC: return "MPEG-4 AAC LC";
    case DI_CTA_AUDIO_FORMAT_DRA: return "DRA";
    case DI_CTA_AUDIO_FORMAT_MPEG4_HE_AAC_MPEG_SURROUND: return "MPEG-4 HE AAC + MPEG Surround";
    case DI_CTA_AUDIO_FORMAT_MPEG4_AAC_LC_MPEG_SURROUND: return "MPEG-4 AAC LC + MPEG Surround";
    case DI_CTA_AUDIO_FORMAT_MPEGH_3D: return "MPEG-H 3D Audio";
    case DI_CTA_AUDIO_FORMAT_AC4: return "AC-4";
    case DI_CTA_AUDIO_FORMAT_LPCM_3D: return "L-PCM 3D Audio";
    }
    return "reserved";
}

std::string audioText(const di_cta_sad& sad) {
    std::string text = std::string(audioFormatName(sad.format)) + ", " + std::to_string(sad.max_channels) + " channels";
    if (const auto* r = sad.supported_sample_rates) {
        text += ", " + listOf({{r->has_32_khz, "32"},
                               {r->has_44_1_khz, "44.1"},
                               {r->has_48_khz, "48"},
                               {r->has_88_2_khz, "88.2"},
                               {r->has_96_khz, "96"},
                               {r->has_176_4_khz, "176.4"},
                               {r->has_192_khz, "192"}}) +
                " kHz";
    }
    if (const auto* l = sad.lpcm) {
        text += ", " + listOf({{l->has_sample_size_16_bits, "16"},
                               {l->has_sample_size_20_bits, "20"},
                               {l->has_sample_size_24_bits, "24"}}) +
                " bits";
    }
    if (sad.max_bitrate_kbs > 0) text += ", up to " + std::to_string(sad.max_bitrate_kbs) + " kb/s";
    return text;
}

std::string speakersText(const di_cta_speaker_allocation& s) {
    return listOf({{s.fl_fr, "FL/FR"},       {s.lfe1, "LFE1"},         {s.fc, "FC"},
                   {s.bl_br, "BL/BR"},       {s.bc, "BC"},             {s.flc_frc, "FLc/FRc"},
                   {s.flw_frw, "FLw/FRw"},   {s.tpfl_tpfr, "TpFL/TpFR"}, {s.tpc, "TpC"},
                   {s.tpfc, "TpFC"},         {s.lfe2, "LFE2"},         {s.tpbc, "TpBC"},
                   {s.sil_sir, "SiL/SiR"},   {s.tpsil_tpsir, "TpSiL/TpSiR"}, {s.ls_rs, "LS/RS"},
                   {s.btfc, "BtFC"},         {s.btfl_btfr, "BtFL/BtFR"}, {s.tpbl_tpbr, "TpBL/TpBR"}});
}

const char* scanName(di_cta_video_cap_over_underscan value) {
    switch (value) {
    case DI_CTA_VIDEO_CAP_ALWAYS_OVERSCAN: return "always overscanned";
    case DI_CTA_VIDEO_CAP_ALWAYS_UNDERSCAN: return "always underscanned";
    case DI_CTA_VIDEO_CAP_BOTH_OVER_UNDERSCAN: return "over- and underscan";
    default: return "not given";
    }
}

std::string vicList(const di_cta_svd* const* svds, bool markNative) {
    std::string text;
    for (auto p = svds; p && *p; ++p) {
        if (!text.empty()) text += ", ";
        text += std::to_string((*p)->vic);
        if (markNative && (*p)->native) text += " (native)";
    }
    return text.empty() ? "none" : text;
}

void decodeCta(const di_edid_cta* cta, int block, EdidReport& report, DecodedFacts& facts) {
    CtaFacts ctaFacts;
    ctaFacts.block = block;
    ctaFacts.revision = di_edid_cta_get_revision(cta);
    EdidSection section = makeSection("CTA-861", block);
    add(section, "Revision", std::to_string(ctaFacts.revision));
    const di_edid_cta_flags* flags = di_edid_cta_get_flags(cta);
    add(section, "IT formats underscanned", yesNo(flags->it_underscan));
    add(section, "Basic audio", yesNo(flags->basic_audio));
    add(section, "YCbCr 4:4:4", yesNo(flags->ycc444));
    add(section, "YCbCr 4:2:2", yesNo(flags->ycc422));
    add(section, "Native detailed timings", std::to_string(flags->native_dtds));
    ctaFacts.nativeDetailedTimings = flags->native_dtds;

    int audioCount = 0;
    for (auto p = di_edid_cta_get_data_blocks(cta); p && *p; ++p) {
        const di_cta_data_block* data = *p;
        switch (di_cta_data_block_get_tag(data)) {
        case DI_CTA_DATA_BLOCK_VIDEO: {
            const di_cta_svd* const* svds = di_cta_data_block_get_svds(data);
            add(section, "VICs", vicList(svds, true));
            for (auto s = svds; s && *s; ++s) {
                ctaFacts.vics.push_back((*s)->vic);
                if (const di_cta_video_format* f = di_cta_video_format_from_vic((*s)->vic)) {
                    report.timings.push_back(fromVic(*f, block, (*s)->native, false));
                }
            }
            break;
        }
        case DI_CTA_DATA_BLOCK_YCBCR420: {
            const di_cta_svd* const* svds = di_cta_data_block_get_ycbcr420_svds(data);
            add(section, "YCbCr 4:2:0-only VICs", vicList(svds, true));
            for (auto s = svds; s && *s; ++s) {
                if (const di_cta_video_format* f = di_cta_video_format_from_vic((*s)->vic)) {
                    report.timings.push_back(fromVic(*f, block, (*s)->native, true));
                }
            }
            break;
        }
        case DI_CTA_DATA_BLOCK_YCBCR420_CAP_MAP: {
            const di_cta_ycbcr420_cap_map* map = di_cta_data_block_get_ycbcr420_cap_map(data);
            std::string indexes;
            for (std::size_t i = 0; i < ctaFacts.vics.size(); ++i) {
                if (!di_cta_ycbcr420_cap_map_supported(map, i)) continue;
                if (!indexes.empty()) indexes += ", ";
                indexes += std::to_string(ctaFacts.vics[i]);
            }
            add(section, "VICs also in YCbCr 4:2:0", indexes.empty() ? "none" : indexes);
            break;
        }
        case DI_CTA_DATA_BLOCK_VIDEO_FORMAT_PREF:
            ctaFacts.hasFormatPreference = true;
            break;
        case DI_CTA_DATA_BLOCK_AUDIO:
            for (auto s = di_cta_data_block_get_sads(data); s && *s; ++s) {
                add(section, "Audio " + std::to_string(++audioCount), audioText(**s));
            }
            break;
        case DI_CTA_DATA_BLOCK_SPEAKER_ALLOC:
            add(section, "Speakers", speakersText(di_cta_data_block_get_speaker_alloc(data)->speakers));
            break;
        case DI_CTA_DATA_BLOCK_COLORIMETRY: {
            const di_cta_colorimetry_block* c = di_cta_data_block_get_colorimetry(data);
            add(section, "Colorimetry",
                listOf({{c->xvycc_601, "xvYCC601"},
                        {c->xvycc_709, "xvYCC709"},
                        {c->sycc_601, "sYCC601"},
                        {c->opycc_601, "opYCC601"},
                        {c->oprgb, "opRGB"},
                        {c->bt2020_cycc, "BT2020cYCC"},
                        {c->bt2020_ycc, "BT2020YCC"},
                        {c->bt2020_rgb, "BT2020RGB"},
                        {c->st2113_rgb, "ST2113RGB"},
                        {c->ictcp, "ICtCp"}}));
            break;
        }
        case DI_CTA_DATA_BLOCK_HDR_STATIC_METADATA: {
            const di_cta_hdr_static_metadata_block* h = di_cta_data_block_get_hdr_static_metadata(data);
            add(section, "HDR transfer functions",
                listOf({{h->eotfs->traditional_sdr, "traditional SDR"},
                        {h->eotfs->traditional_hdr, "traditional HDR"},
                        {h->eotfs->pq, "SMPTE ST2084 (PQ)"},
                        {h->eotfs->hlg, "HLG"}}));
            add(section, "HDR static metadata type 1", yesNo(h->descriptors->type1));
            if (h->desired_content_max_luminance > 0) {
                add(section, "HDR max luminance", FormatNumbers("%.3f cd/m²", h->desired_content_max_luminance));
            }
            if (h->desired_content_max_frame_avg_luminance > 0) {
                add(section, "HDR max frame-average luminance",
                    FormatNumbers("%.3f cd/m²", h->desired_content_max_frame_avg_luminance));
            }
            if (h->desired_content_min_luminance > 0) {
                add(section, "HDR min luminance", FormatNumbers("%.3f cd/m²", h->desired_content_min_luminance));
            }
            break;
        }
        case DI_CTA_DATA_BLOCK_VIDEO_CAP: {
            ctaFacts.hasVideoCapability = true;
            const di_cta_video_cap_block* v = di_cta_data_block_get_video_cap(data);
            add(section, "Video capability",
                std::string("YCbCr quantization ") + (v->selectable_ycc_quantization_range ? "selectable" : "fixed") +
                    ", RGB quantization " + (v->selectable_rgb_quantization_range ? "selectable" : "fixed") +
                    "; PT " + scanName(v->pt_over_underscan) + ", IT " + scanName(v->it_over_underscan) +
                    ", CE " + scanName(v->ce_over_underscan));
            break;
        }
        default:
            break;
        }
    }
    // Numbered on from the detailed timings before them, as edid-decode does.
    int number = 0;
    for (const EdidTiming& t : report.timings) number += t.kind == TimingKind::Detailed;
    for (auto p = di_edid_cta_get_detailed_timing_defs(cta); p && *p; ++p) {
        report.timings.push_back(fromDetailed(**p, block, ++number));
    }
    report.sections.push_back(std::move(section));
    facts.cta.push_back(std::move(ctaFacts));
}

void decodeDisplayId(const di_displayid* displayId, int block, EdidReport& report) {
    EdidSection section = makeSection("DisplayID", block);
    add(section, "Version", std::to_string(di_displayid_get_version(displayId)) + "." +
                                std::to_string(di_displayid_get_revision(displayId)));
    for (auto p = di_displayid_get_data_blocks(displayId); p && *p; ++p) {
        const di_displayid_data_block* data = *p;
        switch (di_displayid_data_block_get_tag(data)) {
        case DI_DISPLAYID_DATA_BLOCK_TYPE_I_TIMING:
            for (auto t = di_displayid_data_block_get_type_i_timings(data); t && *t; ++t) {
                report.timings.push_back(fromDisplayId(**t, block));
            }
            break;
        case DI_DISPLAYID_DATA_BLOCK_TYPE_II_TIMING:
            for (auto t = di_displayid_data_block_get_type_ii_timings(data); t && *t; ++t) {
                report.timings.push_back(fromDisplayId(**t, block));
            }
            break;
        case DI_DISPLAYID_DATA_BLOCK_DISPLAY_PARAMS: {
            const di_displayid_display_params* d = di_displayid_data_block_get_display_params(data);
            add(section, "Native pixels", std::to_string(d->horiz_pixels) + "x" + std::to_string(d->vert_pixels));
            add(section, "Image size", FormatNumbers("%.1f", d->horiz_image_mm) + FormatNumbers(" x %.1f mm", d->vert_image_mm));
            break;
        }
        case DI_DISPLAYID_DATA_BLOCK_TILED_DISPLAY_TOPO: {
            const di_displayid_tiled_topo* t = di_displayid_data_block_get_tiled_topo(data);
            add(section, "Tiles", std::to_string(t->total_horiz_tiles) + "x" + std::to_string(t->total_vert_tiles));
            add(section, "This tile", "column " + std::to_string(t->horiz_tile_location) + ", row " +
                                          std::to_string(t->vert_tile_location) + ", " +
                                          std::to_string(t->horiz_tile_pixels) + "x" +
                                          std::to_string(t->vert_tile_lines));
            add(section, "Single enclosure", yesNo(t->caps->single_enclosure));
            add(section, "Tile vendor and product",
                std::string(t->vendor_id, 3) + " " + std::to_string(t->product_code) + ", serial " +
                    std::to_string(t->serial_number));
            break;
        }
        default:
            break;
        }
    }
    report.sections.push_back(std::move(section));
}

// The library's messages: a "Block N, NAME:" line, then the block's
// messages indented. It reports failures only.
void addLibraryFindings(const char* messages, EdidReport& report) {
    if (!messages) return;
    int block = WholeEdid;
    std::string text(messages);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line[0] != ' ') {
            int number = 0;
            block = std::sscanf(line.c_str(), "Block %d", &number) == 1 ? number : WholeEdid;
            continue;
        }
        const std::size_t first = line.find_first_not_of(' ');
        report.findings.push_back({FindingLevel::Failure, block, line.substr(first)});
    }
}

// 0.2.0 leaves out a range limits descriptor it finds faulty (a CVT part
// that corrects the clock too much, say), but the descriptor is there all
// the same; whether it is present is read from the bytes here.
constexpr std::uint8_t RangeLimitsTag = 0xFD;

bool hasDescriptorTag(const std::vector<std::uint8_t>& base, std::uint8_t tag) {
    constexpr std::size_t Descriptors[] = {54, 72, 90, 108};
    for (std::size_t at : Descriptors) {
        if (base[at] == 0 && base[at + 1] == 0 && base[at + 2] == 0 && base[at + 3] == tag) return true;
    }
    return false;
}

// The limits of a range limits descriptor the library left out, read from
// its bytes for the range rule: rates in Hz and kHz, 255 added where the
// offset flags say so, the clock in 10 MHz steps.
RangeLimits rangeLimitsFromBytes(const std::vector<std::uint8_t>& base) {
    RangeLimits limits;
    for (std::size_t at : {54u, 72u, 90u, 108u}) {
        const std::uint8_t* d = &base[at];
        if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != RangeLimitsTag) continue;
        const int offsets = d[4];
        limits.minVerticalHz = d[5] + ((offsets & 0x03) == 0x03 ? 255 : 0);
        limits.maxVerticalHz = d[6] + ((offsets & 0x02) ? 255 : 0);
        limits.minHorizontalKHz = d[7] + ((offsets & 0x0C) == 0x0C ? 255 : 0);
        limits.maxHorizontalKHz = d[8] + ((offsets & 0x08) ? 255 : 0);
        limits.maxPixelClockMHz = d[9] * 10.0;
        break;
    }
    return limits;
}

struct InfoDeleter {
    void operator()(di_info* info) const { di_info_destroy(info); }
};

}  // namespace

std::string FormatNumbers(const char* pattern, double a, double b, double c) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

DecodedFacts DecodeWithLibrary(const std::vector<std::uint8_t>& decodable, EdidReport& report) {
    DecodedFacts facts;
    std::unique_ptr<di_info, InfoDeleter> info(di_info_parse_edid(decodable.data(), decodable.size()));
    const di_edid* edid = info ? di_info_get_edid(info.get()) : nullptr;
    if (!edid) {
        report.findings.push_back({FindingLevel::Failure, 0, "libdisplay-info could not decode this EDID."});
        return facts;
    }
    facts.version = di_edid_get_version(edid);
    facts.revision = di_edid_get_revision(edid);
    const bool edid14 = facts.version > 1 || (facts.version == 1 && facts.revision >= 4);

    EdidSection identity = makeSection("Vendor & product", 0);
    const di_edid_vendor_product* vp = di_edid_get_vendor_product(edid);
    add(identity, "Manufacturer", std::string(vp->manufacturer, 3));
    add(identity, "Product code", std::to_string(vp->product));
    add(identity, "Serial number", std::to_string(vp->serial));
    if (vp->manufacture_week) add(identity, "Manufacture week", std::to_string(vp->manufacture_week));
    if (vp->manufacture_year) add(identity, "Manufacture year", std::to_string(vp->manufacture_year));
    if (vp->model_year) add(identity, "Model year", std::to_string(vp->model_year));
    add(identity, "EDID version", std::to_string(facts.version) + "." + std::to_string(facts.revision));

    EdidSection basic = makeSection("Basic display parameters", 0);
    if (const di_edid_video_input_digital* digital = di_edid_get_video_input_digital(edid)) {
        add(basic, "Input", "digital");
        if (edid14) {
            add(basic, "Bits per color", digital->color_bit_depth ? std::to_string(digital->color_bit_depth) : "undefined");
            add(basic, "Interface", interfaceName(digital->interface));
        }
    } else {
        add(basic, "Input", "analog");
    }
    const di_edid_screen_size* screen = di_edid_get_screen_size(edid);
    facts.screenWidthCm = screen->width_cm;
    facts.screenHeightCm = screen->height_cm;
    if (screen->width_cm || screen->height_cm) {
        add(basic, "Screen size", std::to_string(screen->width_cm) + " cm x " + std::to_string(screen->height_cm) + " cm");
    } else if (screen->landscape_aspect_ratio > 0) {
        add(basic, "Aspect ratio", FormatNumbers("%.2f (landscape)", screen->landscape_aspect_ratio));
    } else if (screen->portait_aspect_ratio > 0) {
        add(basic, "Aspect ratio", FormatNumbers("%.2f (portrait)", screen->portait_aspect_ratio));
    } else {
        add(basic, "Screen size", "not given");
    }
    const float gamma = di_edid_get_basic_gamma(edid);
    add(basic, "Gamma", gamma > 0 ? FormatNumbers("%.2f", gamma) : "given in an extension");
    const di_edid_dpms* dpms = di_edid_get_dpms(edid);
    add(basic, "DPMS", listOf({{dpms->standby, "standby"}, {dpms->suspend, "suspend"}, {dpms->off, "off"}}));
    if (const di_edid_color_encoding_formats* formats = di_edid_get_color_encoding_formats(edid)) {
        add(basic, "Color formats",
            listOf({{formats->rgb444, "RGB 4:4:4"}, {formats->ycrcb444, "YCrCb 4:4:4"}, {formats->ycrcb422, "YCrCb 4:2:2"}}));
    } else {
        add(basic, "Color type", colorTypeName(di_edid_get_display_color_type(edid)));
    }
    const di_edid_misc_features* misc = di_edid_get_misc_features(edid);
    facts.continuousFrequency = edid14 ? misc->continuous_freq : misc->default_gtf;
    add(basic, "sRGB default color space", yesNo(misc->srgb_is_primary));
    add(basic, edid14 ? "First detailed timing is native" : "First detailed timing is preferred",
        yesNo(edid14 ? misc->preferred_timing_is_native : misc->has_preferred_timing));
    add(basic, edid14 ? "Continuous frequency" : "Default GTF", yesNo(facts.continuousFrequency));

    const di_edid_chromaticity_coords* c = di_edid_get_chromaticity_coords(edid);
    EdidSection color = makeSection("Chromaticity", 0);
    auto point = [](float x, float y) { return FormatNumbers("%.4f", x) + ", " + FormatNumbers("%.4f", y); };
    add(color, "Red", point(c->red_x, c->red_y));
    add(color, "Green", point(c->green_x, c->green_y));
    add(color, "Blue", point(c->blue_x, c->blue_y));
    add(color, "White", point(c->white_x, c->white_y));

    decodeEstablished(*di_edid_get_established_timings_i_ii(edid), report);
    for (auto p = di_edid_get_standard_timings(edid); p && *p; ++p) {
        if (usedStandardTiming(**p)) report.timings.push_back(fromStandard(**p, 0, edid14));
    }
    std::optional<EdidSection> rangeSection;
    int number = 0;
    for (auto p = di_edid_get_detailed_timing_defs(edid); p && *p; ++p) {
        report.timings.push_back(fromDetailed(**p, 0, ++number));
    }
    for (auto p = di_edid_get_display_descriptors(edid); p && *p; ++p) {
        const di_edid_display_descriptor* d = *p;
        switch (di_edid_display_descriptor_get_tag(d)) {
        case DI_EDID_DISPLAY_DESCRIPTOR_PRODUCT_NAME:
            facts.hasName = true;
            add(identity, "Name", di_edid_display_descriptor_get_string(d));
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_PRODUCT_SERIAL:
            add(identity, "Serial text", di_edid_display_descriptor_get_string(d));
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_DATA_STRING:
            add(identity, "Text", di_edid_display_descriptor_get_string(d));
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_RANGE_LIMITS: {
            const di_edid_display_range_limits* r = di_edid_display_descriptor_get_range_limits(d);
            RangeLimits limits;
            limits.minVerticalHz = r->min_vert_rate_hz;
            limits.maxVerticalHz = r->max_vert_rate_hz;
            limits.minHorizontalKHz = r->min_horiz_rate_hz / 1e3;
            limits.maxHorizontalKHz = r->max_horiz_rate_hz / 1e3;
            limits.maxPixelClockMHz = static_cast<double>(r->max_pixel_clock_hz) / 1e6;
            facts.range = limits;
            rangeSection = makeSection("Range limits", 0);
            EdidSection& range = *rangeSection;
            add(range, "Vertical", std::to_string(r->min_vert_rate_hz) + "-" + std::to_string(r->max_vert_rate_hz) + " Hz");
            add(range, "Horizontal", std::to_string(r->min_horiz_rate_hz / 1000) + "-" +
                                         std::to_string(r->max_horiz_rate_hz / 1000) + " kHz");
            add(range, "Max pixel clock",
                r->max_pixel_clock_hz ? FormatNumbers("%.2f MHz", limits.maxPixelClockMHz) : std::string("not given"));
            add(range, "Type", rangeTypeName(r->type));
            break;
        }
        case DI_EDID_DISPLAY_DESCRIPTOR_STD_TIMING_IDS:
            for (auto s = di_edid_display_descriptor_get_standard_timings(d); s && *s; ++s) {
                if (usedStandardTiming(**s)) report.timings.push_back(fromStandard(**s, 0, edid14));
            }
            break;
        case DI_EDID_DISPLAY_DESCRIPTOR_ESTABLISHED_TIMINGS_III:
            for (auto e = di_edid_display_descriptor_get_established_timings_iii(d); e && *e; ++e) {
                report.timings.push_back(fromDmt(**e, TimingKind::Established, 0));
            }
            break;
        default:
            break;
        }
    }

    report.sections.push_back(std::move(identity));
    report.sections.push_back(std::move(basic));
    report.sections.push_back(std::move(color));
    if (rangeSection) report.sections.push_back(std::move(*rangeSection));

    facts.hasRangeLimitsDescriptor = facts.range.has_value() || hasDescriptorTag(decodable, RangeLimitsTag);
    if (!facts.range && facts.hasRangeLimitsDescriptor) facts.range = rangeLimitsFromBytes(decodable);

    int block = 0;
    for (auto p = di_edid_get_extensions(edid); p && *p; ++p) {
        ++block;
        if (const di_edid_cta* cta = di_edid_ext_get_cta(*p)) decodeCta(cta, block, report, facts);
        if (const di_displayid* displayId = di_edid_ext_get_displayid(*p)) decodeDisplayId(displayId, block, report);
    }
    addLibraryFindings(di_info_get_failure_msg(info.get()), report);
    return facts;
}

}  // namespace cv1::edid::report_parts
