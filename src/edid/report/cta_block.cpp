// A CTA-861 extension block: libdisplay-info's decode of the data blocks
// it reads, the vendor blocks read from the bytes, and the names of the data
// blocks neither reads.

#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "edid/report/data_blocks.h"
#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

namespace {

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
        text += ", " + ListOf({{r->has_32_khz, "32"},
                               {r->has_44_1_khz, "44.1"},
                               {r->has_48_khz, "48"},
                               {r->has_88_2_khz, "88.2"},
                               {r->has_96_khz, "96"},
                               {r->has_176_4_khz, "176.4"},
                               {r->has_192_khz, "192"}}) +
                " kHz";
    }
    if (const auto* l = sad.lpcm) {
        text += ", " + ListOf({{l->has_sample_size_16_bits, "16"},
                               {l->has_sample_size_20_bits, "20"},
                               {l->has_sample_size_24_bits, "24"}}) +
                " bits";
    }
    if (sad.max_bitrate_kbs > 0) text += ", up to " + std::to_string(sad.max_bitrate_kbs) + " kb/s";
    return text;
}

std::string speakersText(const di_cta_speaker_allocation& s) {
    return ListOf({{s.fl_fr, "FL/FR"},       {s.lfe1, "LFE1"},         {s.fc, "FC"},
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

std::string preferenceList(const di_cta_svr* const* svrs) {
    std::string text;
    for (auto p = svrs; p && *p; ++p) {
        if (!text.empty()) text += ", ";
        switch ((*p)->type) {
        case DI_CTA_SVR_TYPE_VIC: text += "VIC " + std::to_string((*p)->vic); break;
        case DI_CTA_SVR_TYPE_DTD_INDEX: text += "DTD " + std::to_string((*p)->dtd_index + 1) + " of the block"; break;
        default: text += "DisplayID timing " + std::to_string((*p)->t7_t10_vtdb_index + 1); break;
        }
    }
    return text.empty() ? "none" : text;
}

// The library's tag for a data block the report decodes through it; none
// for the others.
std::optional<di_cta_data_block_tag> libraryTag(const CtaDataBlock& data) {
    switch (data.tag) {
    case 1: return DI_CTA_DATA_BLOCK_AUDIO;
    case 2: return DI_CTA_DATA_BLOCK_VIDEO;
    case 4: return DI_CTA_DATA_BLOCK_SPEAKER_ALLOC;
    case 7:
        switch (data.extendedTag) {
        case 0: return DI_CTA_DATA_BLOCK_VIDEO_CAP;
        case 5: return DI_CTA_DATA_BLOCK_COLORIMETRY;
        case 6: return DI_CTA_DATA_BLOCK_HDR_STATIC_METADATA;
        case 13: return DI_CTA_DATA_BLOCK_VIDEO_FORMAT_PREF;
        case 14: return DI_CTA_DATA_BLOCK_YCBCR420;
        case 15: return DI_CTA_DATA_BLOCK_YCBCR420_CAP_MAP;
        case 34: return DI_CTA_DATA_BLOCK_DISPLAYID_VIDEO_TIMING_VII;
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

// The library's decode of the data blocks it reads.
void decodeLibraryBlocks(const di_edid_cta* cta, int block, EdidSection& section, EdidReport& report,
                         CtaFacts& ctaFacts) {
    ctaFacts.revision = di_edid_cta_get_revision(cta);
    AddField(section, "Revision", std::to_string(ctaFacts.revision));
    const di_edid_cta_flags* flags = di_edid_cta_get_flags(cta);
    AddField(section, "IT formats underscanned", YesNo(flags->it_underscan));
    AddField(section, "Basic audio", YesNo(flags->basic_audio));
    AddField(section, "YCbCr 4:4:4", YesNo(flags->ycc444));
    AddField(section, "YCbCr 4:2:2", YesNo(flags->ycc422));
    AddField(section, "Native detailed timings", std::to_string(flags->native_dtds));
    ctaFacts.nativeDetailedTimings = flags->native_dtds;

    int audioCount = 0;
    for (auto p = di_edid_cta_get_data_blocks(cta); p && *p; ++p) {
        const di_cta_data_block* data = *p;
        switch (di_cta_data_block_get_tag(data)) {
        case DI_CTA_DATA_BLOCK_VIDEO: {
            const di_cta_svd* const* svds = di_cta_data_block_get_svds(data);
            AddField(section, "VICs", vicList(svds, true));
            for (auto s = svds; s && *s; ++s) {
                ctaFacts.vics.push_back((*s)->vic);
                if (const di_cta_video_format* f = di_cta_video_format_from_vic((*s)->vic)) {
                    report.timings.push_back(FromVic(*f, block, (*s)->native, false));
                }
            }
            break;
        }
        case DI_CTA_DATA_BLOCK_YCBCR420: {
            const di_cta_svd* const* svds = di_cta_data_block_get_ycbcr420_svds(data);
            AddField(section, "YCbCr 4:2:0-only VICs", vicList(svds, true));
            for (auto s = svds; s && *s; ++s) {
                if (const di_cta_video_format* f = di_cta_video_format_from_vic((*s)->vic)) {
                    report.timings.push_back(FromVic(*f, block, (*s)->native, true));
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
            AddField(section, "VICs also in YCbCr 4:2:0", indexes.empty() ? "none" : indexes);
            break;
        }
        case DI_CTA_DATA_BLOCK_VIDEO_FORMAT_PREF:
            ctaFacts.hasFormatPreference = true;
            AddField(section, "Preferred formats", preferenceList(di_cta_data_block_get_svrs(data)));
            break;
        case DI_CTA_DATA_BLOCK_DISPLAYID_VIDEO_TIMING_VII: {
            EdidTiming t = FromDisplayId(*di_cta_data_block_get_did_type_vii_timing(data), block);
            t.label = "DisplayID Type VII";
            report.timings.push_back(t);
            break;
        }
        case DI_CTA_DATA_BLOCK_AUDIO:
            for (auto s = di_cta_data_block_get_sads(data); s && *s; ++s) {
                AddField(section, "Audio " + std::to_string(++audioCount), audioText(**s));
            }
            break;
        case DI_CTA_DATA_BLOCK_SPEAKER_ALLOC:
            AddField(section, "Speakers", speakersText(di_cta_data_block_get_speaker_alloc(data)->speakers));
            break;
        case DI_CTA_DATA_BLOCK_COLORIMETRY: {
            const di_cta_colorimetry_block* c = di_cta_data_block_get_colorimetry(data);
            AddField(section, "Colorimetry",
                ListOf({{c->xvycc_601, "xvYCC601"},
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
            AddField(section, "HDR transfer functions",
                ListOf({{h->eotfs->traditional_sdr, "traditional SDR"},
                        {h->eotfs->traditional_hdr, "traditional HDR"},
                        {h->eotfs->pq, "SMPTE ST2084 (PQ)"},
                        {h->eotfs->hlg, "HLG"}}));
            AddField(section, "HDR static metadata type 1", YesNo(h->descriptors->type1));
            if (h->desired_content_max_luminance > 0) {
                AddField(section, "HDR max luminance", FormatNumbers("%.3f cd/m²", h->desired_content_max_luminance));
            }
            if (h->desired_content_max_frame_avg_luminance > 0) {
                AddField(section, "HDR max frame-average luminance",
                    FormatNumbers("%.3f cd/m²", h->desired_content_max_frame_avg_luminance));
            }
            if (h->desired_content_min_luminance > 0) {
                AddField(section, "HDR min luminance", FormatNumbers("%.3f cd/m²", h->desired_content_min_luminance));
            }
            break;
        }
        case DI_CTA_DATA_BLOCK_VIDEO_CAP: {
            ctaFacts.hasVideoCapability = true;
            const di_cta_video_cap_block* v = di_cta_data_block_get_video_cap(data);
            AddField(section, "Video capability",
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
        report.timings.push_back(FromDetailed(**p, block, ++number));
    }
}

}  // namespace

void DecodeCta(const di_edid_cta* cta, std::span<const std::uint8_t> bytes, int block, EdidReport& report,
               DecodedFacts& facts) {
    CtaFacts ctaFacts;
    ctaFacts.block = block;
    EdidSection section{"CTA-861", block, {}};
    // The library leaves out a data block it finds wrong without a word; a
    // data block counts as decoded only when the library returned one of its
    // kind for it.
    std::multiset<di_cta_data_block_tag> returned;
    if (cta) {
        decodeLibraryBlocks(cta, block, section, report, ctaFacts);
        for (auto p = di_edid_cta_get_data_blocks(cta); p && *p; ++p) returned.insert(di_cta_data_block_get_tag(*p));
    }
    for (const CtaDataBlock& data : CtaDataBlocks(bytes)) {
        if (DecodeVendorBlock(data, block, section, report)) continue;
        const std::optional<di_cta_data_block_tag> tag = libraryTag(data);
        if (tag && returned.count(*tag)) {
            returned.erase(returned.find(*tag));
            continue;
        }
        report.notDecoded.push_back("block " + std::to_string(block) + ": " + CtaDataBlockName(data) + " at " +
                                    HexByte(static_cast<unsigned>(data.offset)));
    }
    report.sections.push_back(std::move(section));
    facts.cta.push_back(std::move(ctaFacts));
}

}  // namespace cv1::edid::report_parts
