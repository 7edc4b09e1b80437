#pragma once

// The pieces BuildEdidReport joins: the decode through libdisplay-info, and
// the consistency rules over what it decoded. Internal to src/edid.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edid/edid_report.h"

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
    std::optional<RangeLimits> range;
    std::vector<CtaFacts> cta;
};

// Fills the report's sections, timings and the library's own findings from
// whole, repaired blocks.
DecodedFacts DecodeWithLibrary(const std::vector<std::uint8_t>& decodable, EdidReport& report);

// The established timings I and II with their full timings; the library
// gives only flags for them.
std::vector<EdidTiming> EstablishedTimings(const std::uint8_t bits[3]);

void ApplyConsistencyRules(const DecodedFacts& facts, EdidReport& report);

// Up to three numbers written into a printf pattern ("%.3f Hz"); a pattern
// takes as many as it names.
std::string FormatNumbers(const char* pattern, double a, double b = 0, double c = 0);

}  // namespace cv1::edid::report_parts
