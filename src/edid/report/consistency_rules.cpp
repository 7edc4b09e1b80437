// Consistency rules that libdisplay-info 0.2.0 does not check, the ones real
// monitors fail most. Each finding says what is inconsistent and why it
// matters; none of them stops an EDID from being used.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "edid/report/report_parts.h"
#include "edid/libdisplay_info.h"

namespace cv1::edid::report_parts {

namespace {

// The base block gives the screen in whole centimetres; a detailed timing's
// image size in millimetres may differ from it by the rounding.
constexpr int ImageSizeSlackMm = 9;
// Range limits are whole hertz and kilohertz; a timing a rounding away from a
// limit is inside it.
constexpr double RefreshSlackHz = 0.5;
constexpr double LineRateSlackKHz = 0.5;

// An image larger than the screen in either direction is impossible; one
// smaller in both directions leaves a border all round. Smaller in one
// direction only is a picture of another shape, shown with bars.
void imageSizeAgainstScreen(const DecodedFacts& facts, EdidReport& report) {
    if (facts.screenWidthCm == 0 || facts.screenHeightCm == 0) return;
    const int screenW = facts.screenWidthCm * 10;
    const int screenH = facts.screenHeightCm * 10;
    const std::string screen = std::to_string(screenW) + " x " + std::to_string(screenH) + " mm";
    for (const EdidTiming& t : report.timings) {
        if (t.kind != TimingKind::Detailed) continue;
        if (t.imageWidthMm == 0 && t.imageHeightMm == 0) {
            report.findings.push_back({FindingLevel::Warning, t.block,
                                       t.label + " gives no image size though the base block gives a screen of " +
                                           screen + "; give both or neither."});
            continue;
        }
        const int dw = t.imageWidthMm - screenW;
        const int dh = t.imageHeightMm - screenH;
        const bool larger = dw > ImageSizeSlackMm || dh > ImageSizeSlackMm;
        const bool smaller = dw < -ImageSizeSlackMm && dh < -ImageSizeSlackMm;
        if (!larger && !smaller) continue;
        report.findings.push_back(
            {FindingLevel::Warning, t.block,
             t.label + " gives an image of " + std::to_string(t.imageWidthMm) + " x " + std::to_string(t.imageHeightMm) +
                 " mm but the base block a screen of " + screen +
                 "; programs that scale by size will use one or the other."});
    }
}

void firstDetailedAgainstFirstVic(const DecodedFacts& facts, EdidReport& report) {
    const EdidTiming* firstDetailed = nullptr;
    for (const EdidTiming& t : report.timings) {
        if (t.kind == TimingKind::Detailed) {
            firstDetailed = &t;
            break;
        }
    }
    if (!firstDetailed) return;
    for (const CtaFacts& cta : facts.cta) {
        if (cta.vics.empty()) continue;
        // A block that declares native detailed timings keeps the first
        // detailed timing preferred; with none declared, sources take the
        // first VIC as preferred, and the two must then agree.
        // A video format preference data block says the preference outright.
        if (cta.nativeDetailedTimings > 0 || cta.hasFormatPreference) return;
        const di_cta_video_format* first = di_cta_video_format_from_vic(static_cast<std::uint8_t>(cta.vics.front()));
        if (!first) return;
        const EdidTiming& d = *firstDetailed;
        // The same timing: picture, clock and every porch (a 59.94 Hz
        // detailed timing is the 60 Hz VIC's at the clock's 1000/1001).
        const double vicRefresh = static_cast<double>(first->pixel_clock_hz) /
                                  ((first->h_active + first->h_front + first->h_sync + first->h_back) *
                                   (first->interlaced ? first->v_active / 2.0 + first->v_front + first->v_sync + first->v_back +
                                                            (first->even_v_total ? 0.0 : 0.5)
                                                      : first->v_active + first->v_front + first->v_sync + first->v_back));
        const double vicClockMHz = static_cast<double>(first->pixel_clock_hz) / 1e6;
        const bool same = d.hActive == first->h_active && d.vActive == first->v_active &&
                          d.interlaced == first->interlaced && std::abs(d.pixelClockMHz - vicClockMHz) <= vicClockMHz * 0.0011 &&
                          d.hFront == first->h_front && d.hSync == first->h_sync && d.hBack == first->h_back &&
                          d.vFront == first->v_front && d.vSync == first->v_sync && d.vBack == first->v_back;
        if (!same) {
            report.findings.push_back(
                {FindingLevel::Warning, cta.block,
                 "The first detailed timing (" + d.label + ", " + std::to_string(d.hActive) + "x" +
                     std::to_string(d.vActive) + FormatNumbers(" %.3f Hz", d.refreshHz()) + ") is not the first VIC (VIC " +
                     std::to_string(first->vic) + ", " + std::to_string(first->h_active) + "x" +
                     std::to_string(first->v_active) + FormatNumbers(" %.3f Hz", vicRefresh) +
                     ") and the block declares no native detailed timing; sources that take the first VIC as "
                     "preferred then send another timing."});
        }
        return;
    }
}

void timingsWithinRangeLimits(const DecodedFacts& facts, EdidReport& report) {
    if (!facts.range) return;
    const RangeLimits& r = *facts.range;
    // Limits of zero are no limits (the library reports them as reserved).
    if (r.maxVerticalHz <= 0 || r.maxHorizontalKHz <= 0) return;
    int outside = 0;
    std::string example;
    for (const EdidTiming& t : report.timings) {
        // A YCbCr 4:2:0-only format is sent at half the pixel rate under the
        // HDMI data's own limits, not the base block's.
        if (t.ycbcr420Only) continue;
        const double refresh = t.refreshHz();
        const double line = t.lineRateKHz();
        bool out = refresh > 0 && (refresh < r.minVerticalHz - RefreshSlackHz || refresh > r.maxVerticalHz + RefreshSlackHz);
        out = out || (line > 0 && (line < r.minHorizontalKHz - LineRateSlackKHz || line > r.maxHorizontalKHz + LineRateSlackKHz));
        // The clock limit is the base block's; a CTA-861 block's HDMI data
        // states its own TMDS limit for the formats it lists.
        const bool inCta = std::any_of(facts.cta.begin(), facts.cta.end(), [&](const CtaFacts& c) { return c.block == t.block; });
        out = out || (!inCta && r.maxPixelClockMHz > 0 && t.pixelClockMHz > r.maxPixelClockMHz);
        if (!out) continue;
        if (++outside == 1) example = t.label + " " + TimingLine(t);
    }
    if (outside == 0) return;
    report.findings.push_back(
        {FindingLevel::Warning, r.block,
         std::to_string(outside) + (outside == 1 ? " timing lies" : " timings lie") + " outside the range limits (" +
             FormatNumbers("%.0f-%.0f Hz, ", r.minVerticalHz, r.maxVerticalHz) +
             FormatNumbers("%.0f-%.0f kHz", r.minHorizontalKHz, r.maxHorizontalKHz) +
             (r.maxPixelClockMHz > 0 ? FormatNumbers(", %.0f MHz", r.maxPixelClockMHz) : std::string()) +
             "), for example " + example + "; a source that respects the limits will not offer it."});
}

void requiredDescriptors(const DecodedFacts& facts, EdidReport& report) {
    // Descriptors the input lacks may hold what is asked for.
    if (!facts.descriptorsWhole) return;
    const bool edid13 = facts.version == 1 && facts.revision == 3;
    if (edid13 && !facts.hasName) {
        report.findings.push_back({FindingLevel::Failure, 0,
                                   "EDID 1.3 requires a monitor name descriptor and there is none; "
                                   "operating systems will show the monitor without a name."});
    }
    if (!facts.hasRangeLimitsDescriptor && (edid13 || facts.continuousFrequency)) {
        report.findings.push_back(
            {FindingLevel::Failure, 0,
             edid13 ? std::string("EDID 1.3 requires a range limits descriptor and there is none; sources cannot tell "
                                  "which timings the monitor takes.")
                    : std::string("The base block claims continuous frequencies but has no range limits descriptor; "
                                  "sources cannot tell which timings the monitor takes.")});
    }
}

// Sources pick the RGB quantization range by what this block says; without
// it they guess.
void videoCapabilityPresent(const DecodedFacts& facts, EdidReport& report) {
    for (const CtaFacts& cta : facts.cta) {
        if (cta.hasVideoCapability) continue;
        report.findings.push_back({FindingLevel::Failure, cta.block,
                                   "This CTA-861 block has no video capability data block; without it sources "
                                   "guess the RGB quantization range and colors may look washed out."});
    }
}

// Across every CTA-861 block: a VIC is listed once in the whole EDID.
void duplicateVics(const DecodedFacts& facts, EdidReport& report) {
    std::set<int> seen;
    std::set<int> reported;
    for (const CtaFacts& cta : facts.cta) {
        for (int vic : cta.vics) {
            if (seen.insert(vic).second || !reported.insert(vic).second) continue;
            report.findings.push_back({FindingLevel::Warning, cta.block,
                                       "VIC " + std::to_string(vic) + " is listed more than once in the video data."});
        }
    }
}

}  // namespace

void ApplyConsistencyRules(const DecodedFacts& facts, EdidReport& report) {
    imageSizeAgainstScreen(facts, report);
    firstDetailedAgainstFirstVic(facts, report);
    timingsWithinRangeLimits(facts, report);
    requiredDescriptors(facts, report);
    videoCapabilityPresent(facts, report);
    duplicateVics(facts, report);
}

}  // namespace cv1::edid::report_parts
