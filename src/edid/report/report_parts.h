#pragma once

// The pieces BuildEdidReport joins: the decode through libdisplay-info, the
// blocks read from their bytes where the library leaves them out, and the
// consistency rules over what was decoded. Internal to the report
// (src/edid/report/, behind edid_report.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "edid/libdisplay_info.h"
#include "edid/report/edid_report.h"

namespace cv1::edid::report_parts {

struct RangeLimits {
    int block = 0;
    double minVerticalHz = 0, maxVerticalHz = 0;
    double minHorizontalKHz = 0, maxHorizontalKHz = 0;
    double maxPixelClockMHz = 0;  // zero when the descriptor sets none
};

struct CtaFacts {
    int block = 0;
    int revision = 0;
    bool hasVideoCapability = false;
    int nativeDetailedTimings = 0;
    bool hasFormatPreference = false;  // a video format preference data block
    std::vector<int> vics;  // every VIC of the video data blocks, in order
};

// What the consistency rules look at, gathered during the decode.
struct DecodedFacts {
    int version = 0, revision = 0;
    int screenWidthCm = 0, screenHeightCm = 0;
    bool continuousFrequency = false;
    bool hasName = false;
    bool hasRangeLimitsDescriptor = false;
    // False when the base block is cut before its descriptors end: what they
    // lack cannot be told then.
    bool descriptorsWhole = true;
    std::optional<RangeLimits> range;
    std::vector<CtaFacts> cta;
};

// The whole decode: libdisplay-info block by block, so that a block it
// refuses costs only that block (or that data block), which is then named.
// `bytes` are the blocks a source reads, repaired; `presentBytes` how many of
// them the input really had.
DecodedFacts DecodeWithLibrary(const std::vector<std::uint8_t>& bytes, std::size_t presentBytes, EdidReport& report);

// The base block from the library's decode; only the bytes below
// `presentBytes` are described.
void DecodeBase(const di_edid& edid, std::span<const std::uint8_t> base, std::size_t presentBytes, EdidReport& report,
                DecodedFacts& facts);

// An extension block; `cta` or `displayId` is null when the library could
// not read it, and then only what is read from the bytes is shown.
void DecodeCta(const di_edid_cta* cta, std::span<const std::uint8_t> bytes, int block, EdidReport& report,
               DecodedFacts& facts);
void DecodeDisplayId(const di_displayid* displayId, std::span<const std::uint8_t> bytes, int block, EdidReport& report);

// A range limits descriptor in every form, from its 18 bytes.
RangeLimits RangeLimitsFromDescriptor(const std::uint8_t* descriptor, EdidSection& section);

// The HDMI, HDMI Forum and AMD vendor-specific data blocks of a CTA-861
// block; false for a data block that is none of them.
struct CtaDataBlock;
bool DecodeVendorBlock(const CtaDataBlock& data, int block, EdidSection& section, EdidReport& report);

// Timings in the report's form.
EdidTiming FromDetailed(const di_edid_detailed_timing_def& d, int block, int number);
EdidTiming FromDmt(const di_dmt_timing& d, TimingKind kind, int block);
EdidTiming FromVic(const di_cta_video_format& f, int block, bool native, bool only420);
EdidTiming FromStandard(const di_edid_standard_timing& s, int block, bool edid14);
EdidTiming FromDisplayId(const di_displayid_type_i_ii_vii_timing& d, int block);
// A CVT timing (standard blanking, reduced blanking 1 or 2) for size and rate.
EdidTiming FromCvt(int hActive, int vActive, double refreshHz, di_cvt_reduced_blanking_version blanking, TimingKind kind,
                   int block);
// VESA DMT by its ID; nullopt for an ID DMT does not define.
std::optional<EdidTiming> DmtTiming(int id, TimingKind kind, int block);
// 0.2.0 skips only the code 01 01 as unused; see the definition.
bool UsedStandardTiming(const di_edid_standard_timing& s);

// The established timings I and II with their full timings; the library
// gives only flags for them.
void DecodeEstablished(const di_edid_established_timings_i_ii& flags, EdidReport& report);

// The library's messages for block `from` of its input, filed under block
// `to` of the report; the base block's are `from` 0.
void AddLibraryFindings(const char* messages, int from, int to, EdidReport& report);

void ApplyConsistencyRules(const DecodedFacts& facts, EdidReport& report);


// "0x3F".
std::string HexByte(unsigned value);

// Up to three numbers written into a printf pattern ("%.3f Hz"); a pattern
// takes as many as it names.
std::string FormatNumbers(const char* pattern, double a, double b = 0, double c = 0);

// Joins the names whose flag is set, "none" when none is.
std::string ListOf(std::initializer_list<std::pair<bool, const char*>> flags);
std::string YesNo(bool value);
void AddField(EdidSection& section, std::string name, std::string value);

}  // namespace cv1::edid::report_parts
