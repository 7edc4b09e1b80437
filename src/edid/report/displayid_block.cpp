// A DisplayID extension block: libdisplay-info 0.2.0 decodes DisplayID 1.x's
// detailed and short timings, display parameters and tiles; the timing
// blocks it leaves out (DMT and VIC codes and bitmaps, and DisplayID 2.0,
// which it does not read at all) are read from the bytes here, and any other
// data block is named as not decoded.

#include <cstdio>
#include <set>
#include <string>

#include "edid/report/data_blocks.h"
#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

namespace {

// Turns one DisplayID extension into report data: timings are appended to the report's list, named
// values go into one section, and blocks that nothing could read become notes. DecodeDisplayId
// drives this in two passes. It first walks the blocks the library parsed and remembers their
// tags. It then walks the raw blocks of the bytes, decodes those it has a reader for and ticks the
// others off against the remembered tags; what is left over is noted as not decoded. The second
// pass therefore depends on the tags gathered by the first.
constexpr int DisplayId2 = 0x20;
constexpr std::size_t DetailedTimingSize = 20;
constexpr std::size_t FormulaTimingSize = 6;

const char* aspectOfType3(di_displayid_timing_aspect_ratio value) {
    switch (value) {
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_1_1: return "1:1";
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_5_4: return "5:4";
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_4_3: return "4:3";
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_15_9: return "15:9";
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_16_9: return "16:9";
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_16_10: return "16:10";
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_64_27: return "64:27";
    case DI_DISPLAYID_TIMING_ASPECT_RATIO_256_135: return "256:135";
    default: return nullptr;
    }
}

// The lines of a short timing from its width and aspect ratio.
int linesOf(int width, const char* aspect) {
    // A width of 1920 at "16:9" gives 1920 * 9 / 16 = 1080; 1366 gives 768, as the division drops
    // the fraction. A null aspect, which aspectOfType3 returns for a ratio it has no text for,
    // gives 0, and the caller skips the timing.
    int h = 0, v = 0;
    if (!aspect || std::sscanf(aspect, "%d:%d", &h, &v) != 2 || h == 0) return 0;
    return width * v / h;
}

// The blocks the library decodes for DisplayID 1.x.
bool libraryDecodes(int tag) { return tag == 0x01 || tag == 0x03 || tag == 0x04 || tag == 0x05 || tag == 0x12; }

// The tags of the data blocks the library returned: one it finds wrong it
// leaves out without a word.
std::multiset<int> returnedTags(const di_displayid* displayId) {
    std::multiset<int> tags;
    for (auto p = di_displayid_get_data_blocks(displayId); p && *p; ++p) tags.insert(di_displayid_data_block_get_tag(*p));
    return tags;
}

// The lists are arrays of pointers ended by a null, so each loop stops there, and a null list is
// passed over. Timings go straight into the report, while fields go into the caller's section,
// which joins the report later.
void decodeLibraryBlocks(const di_displayid* displayId, int block, EdidSection& section, EdidReport& report) {
    for (auto p = di_displayid_get_data_blocks(displayId); p && *p; ++p) {
        const di_displayid_data_block* data = *p;
        switch (di_displayid_data_block_get_tag(data)) {
        case DI_DISPLAYID_DATA_BLOCK_TYPE_I_TIMING:
            for (auto t = di_displayid_data_block_get_type_i_timings(data); t && *t; ++t) {
                report.timings.push_back(FromDisplayId(**t, block));
            }
            break;
        case DI_DISPLAYID_DATA_BLOCK_TYPE_II_TIMING:
            for (auto t = di_displayid_data_block_get_type_ii_timings(data); t && *t; ++t) {
                report.timings.push_back(FromDisplayId(**t, block));
            }
            break;
        case DI_DISPLAYID_DATA_BLOCK_TYPE_III_TIMING:
            for (auto t = di_displayid_data_block_get_type_iii_timings(data); t && *t; ++t) {
                const di_displayid_type_iii_timing& s = **t;
                const int lines = linesOf(s.horiz_active, aspectOfType3(s.aspect_ratio));
                // Without a height there is nothing to compute a CVT timing from, so the
                // descriptor is dropped.
                if (lines <= 0) continue;
                // An algorithm other than reduced blanking is computed with standard CVT blanking.
                const auto blanking = s.algo == DI_DISPLAYID_TYPE_III_TIMING_CVT_REDUCED_BLANKING
                                          ? DI_CVT_REDUCED_BLANKING_V1
                                          : DI_CVT_REDUCED_BLANKING_NONE;
                report.timings.push_back(
                    FromCvt(s.horiz_active, lines, s.refresh_rate_hz, blanking, TimingKind::DisplayId, block));
            }
            break;
        case DI_DISPLAYID_DATA_BLOCK_DISPLAY_PARAMS: {
            const di_displayid_display_params* d = di_displayid_data_block_get_display_params(data);
            AddField(section, "Native pixels", std::to_string(d->horiz_pixels) + "x" + std::to_string(d->vert_pixels));
            AddField(section, "Image size",
                     FormatNumbers("%.1f", d->horiz_image_mm) + FormatNumbers(" x %.1f mm", d->vert_image_mm));
            break;
        }
        case DI_DISPLAYID_DATA_BLOCK_TILED_DISPLAY_TOPO: {
            const di_displayid_tiled_topo* t = di_displayid_data_block_get_tiled_topo(data);
            AddField(section, "Tiles", std::to_string(t->total_horiz_tiles) + "x" + std::to_string(t->total_vert_tiles));
            AddField(section, "This tile",
                     "column " + std::to_string(t->horiz_tile_location) + ", row " +
                         std::to_string(t->vert_tile_location) + ", " + std::to_string(t->horiz_tile_pixels) + "x" +
                         std::to_string(t->vert_tile_lines));
            AddField(section, "Single enclosure", YesNo(t->caps->single_enclosure));
            // The vendor ID is taken by its length of three characters, so it needs no terminator.
            AddField(section, "Tile vendor and product",
                     std::string(t->vendor_id, 3) + " " + std::to_string(t->product_code) + ", serial " +
                         std::to_string(t->serial_number));
            break;
        }
        default:
            break;
        }
    }
}

// Low byte first: 0x7F 0x07 gives 0x077F = 1919. The shift binds tighter than the OR, and the
// result is an int from 0 to 65535, so the callers can add 1 without overflow.
int little16(const std::uint8_t* p) { return p[0] | p[1] << 8; }

// A Type VII descriptor: the layout of Type I with the clock in kHz.
EdidTiming typeSevenTiming(const std::uint8_t* d, int block) {
    EdidTiming t;
    t.kind = TimingKind::DisplayId;
    t.block = block;
    t.label = d[3] & 0x80 ? "DisplayID Type VII (preferred)" : "DisplayID Type VII";
    // The numbers in the descriptor are stored less one. The clock bytes 0x13 0x44 0x02 make
    // 0x024413 = 148499, so the clock is 148500 kHz, or 148.5 MHz.
    t.pixelClockMHz = ((d[0] | d[1] << 8 | d[2] << 16) + 1) / 1000.0;
    t.interlaced = d[3] & 0x10;
    t.hActive = little16(d + 4) + 1;
    const int hBlank = little16(d + 6) + 1;
    // The top bit of this word is the sync polarity, taken from d[9] on the next line, so it is
    // masked off the front porch. The vertical word at d + 16 works the same way.
    t.hFront = (little16(d + 8) & 0x7FFF) + 1;
    t.hPolarity = d[9] & 0x80 ? 'P' : 'N';
    t.hSync = little16(d + 10) + 1;
    // The back porch is not stored; it is what the blanking leaves after the front porch and the
    // sync: 280 - 88 - 44 = 148.
    t.hBack = hBlank - t.hFront - t.hSync;
    t.vActive = little16(d + 12) + 1;
    const int vBlank = little16(d + 14) + 1;
    t.vFront = (little16(d + 16) & 0x7FFF) + 1;
    t.vPolarity = d[17] & 0x80 ? 'P' : 'N';
    t.vSync = little16(d + 18) + 1;
    t.vBack = vBlank - t.vFront - t.vSync;
    return t;
}

// The range is tested before the cast because a two-byte code of 257 would otherwise become VIC 1.
// A VIC for which the library has no format adds nothing.
void addVic(int vic, int block, EdidReport& report) {
    if (vic <= 0 || vic > 255) return;
    if (const di_cta_video_format* format = di_cta_video_format_from_vic(static_cast<std::uint8_t>(vic))) {
        EdidTiming t = FromVic(*format, block, false, false);
        // Set after FromVic, so that the timing is listed with the DisplayID timings whatever kind
        // it came with.
        t.kind = TimingKind::DisplayId;
        report.timings.push_back(t);
    }
}

// An ID for which DmtTiming returns no timing is passed over silently.
void addDmt(int id, int block, EdidReport& report) {
    if (auto t = DmtTiming(id, TimingKind::DisplayId, block)) report.timings.push_back(*t);
}

// Timing codes, one or two bytes each: DMT IDs, VICs or HDMI VICs, as bits
// 7-6 of the block revision say.
void addCodes(const DisplayIdDataBlock& data, bool twoBytes, int block, EdidReport& report) {
    // A value of 3 matches none of the branches below: such a block adds no timing, yet
    // decodeFromBytes still returns true for it.
    const int type = data.revision >> 6;
    const std::size_t step = twoBytes ? 2 : 1;
    // A last byte that does not fill a code is ignored: two-byte codes in a payload of 5 bytes are
    // read at 0 and 2.
    for (std::size_t i = 0; i + step <= data.payload.size(); i += step) {
        const int code = twoBytes ? little16(&data.payload[i]) : data.payload[i];
        if (type == 0) addDmt(code, block, report);
        if (type == 1) addVic(code, block, report);
        if (type == 2) {
            // HDMI VICs 1-4 are CTA-861 VICs 95, 94, 93 and 98.
            static const int Hdmi[] = {0, 95, 94, 93, 98};
            // Slot 0 of the table is a filler, so that the code is the index; the range test keeps
            // other codes from reading past its end.
            if (code >= 1 && code <= 4) addVic(Hdmi[code], block, report);
        }
    }
}

// Bit n of the bitmap stands for code n + 1.
template <typename Add>
void addBitmap(const DisplayIdDataBlock& data, Add add) {
    for (std::size_t byte = 0; byte < data.payload.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            // Bit 3 of byte 1 gives 1 * 8 + 3 + 1 = code 12.
            if (data.payload[byte] & (1 << bit)) add(static_cast<int>(byte * 8 + bit + 1));
        }
    }
}

// The data blocks read from the bytes; false for one that is not.
bool decodeFromBytes(const DisplayIdDataBlock& data, bool version2, int block, EdidReport& report) {
    // The version picks the set of tags, and a tag of the other version is not recognised. True
    // means that the tag has a reader here, even when its payload gave no timing.
    if (!version2) {
        switch (data.tag) {
        case 0x06: addCodes(data, false, block, report); return true;
        case 0x07: addBitmap(data, [&](int id) { addDmt(id, block, report); }); return true;
        case 0x08: addBitmap(data, [&](int vic) { addVic(vic, block, report); }); return true;
        default: return false;
        }
    }
    switch (data.tag) {
    case 0x22: {
        // Bits 6-4 of the revision say how many bytes follow the 20 known ones in a descriptor.
        // Revision 0x20 gives a step of 22, so a 44-byte payload is read at 0 and 22. The extra
        // bytes are skipped, and the last descriptor may lack them.
        const std::size_t size = DetailedTimingSize + ((data.revision >> 4) & 0x07);
        for (std::size_t at = 0; at + DetailedTimingSize <= data.payload.size(); at += size) {
            report.timings.push_back(typeSevenTiming(&data.payload[at], block));
        }
        return true;
    }
    case 0x23: addCodes(data, (data.revision & 0x08) != 0, block, report); return true;
    case 0x24:
        // Formula-based: bits 2-0 of the first byte name the CVT formula
        // (standard, reduced blanking 1 or 2); size and rate follow.
        for (std::size_t at = 0; at + FormulaTimingSize <= data.payload.size(); at += FormulaTimingSize) {
            // Width, height and rate are stored less one: after the formula byte, 7F 07 37 04 3B
            // gives 1920x1080 at 60 Hz.
            const std::uint8_t* d = &data.payload[at];
            static const di_cvt_reduced_blanking_version Formulas[] = {
                DI_CVT_REDUCED_BLANKING_NONE, DI_CVT_REDUCED_BLANKING_V1, DI_CVT_REDUCED_BLANKING_V2};
            const int formula = d[0] & 0x07;
            // Tested before the table is indexed, as three bits reach 7 and the table has three
            // entries.
            if (formula > 2) continue;
            report.timings.push_back(FromCvt(little16(d + 1) + 1, little16(d + 3) + 1, d[5] + 1.0, Formulas[formula],
                                             TimingKind::DisplayId, block));
        }
        return true;
    default: return false;
    }
}

}  // namespace

// The library's view may be null; the version and the raw blocks come from the bytes alone, so the
// section is still made and the blocks with a reader here are still decoded.
void DecodeDisplayId(const di_displayid* displayId, std::span<const std::uint8_t> bytes, int block, EdidReport& report) {
    const DisplayIdSection raw = DisplayIdDataBlocks(bytes);
    EdidSection section{"DisplayID", block, {}};
    AddField(section, "Version", std::to_string(raw.version >> 4) + "." + std::to_string(raw.version & 0x0F));
    // The version byte holds the major number in its high half: 0x12 is 1.2 and stays below 0x20,
    // so it is read with the 1.x tags.
    const bool version2 = raw.version >= DisplayId2;
    std::multiset<int> returned;
    if (displayId) {
        decodeLibraryBlocks(displayId, block, section, report);
        returned = returnedTags(displayId);
    }
    for (const DisplayIdDataBlock& data : raw.blocks) {
        if (decodeFromBytes(data, version2, block, report)) continue;
        // Each block the library returned accounts for one raw block of its tag. With two raw
        // blocks of tag 0x03 and one returned, the first is ticked off and the second is reported.
        // Erasing by iterator removes one entry; erasing by tag would remove them all. The match
        // is by tag, so the offset reported need not be that of the block the library left out.
        if (!version2 && libraryDecodes(data.tag) && returned.count(data.tag)) {
            returned.erase(returned.find(data.tag));
            continue;
        }
        report.notDecoded.push_back("block " + std::to_string(block) + ": DisplayID " +
                                    DisplayIdDataBlockName(data.tag) + " at " + HexByte(static_cast<unsigned>(data.offset)));
    }
    // Added last because the section is moved from here and must have all its fields by then.
    report.sections.push_back(std::move(section));
}

}  // namespace cv1::edid::report_parts
