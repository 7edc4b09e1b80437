/*
 * Turns a timing word into a full progressive video timing. ParseTimingWord checks the word's form
 * and limits and fills a TimingRequest; ComputeTiming then picks a source by the request's method:
 * the CTA-861 table, the DMT table or the CVT formulas. Each source has a converter that fills the
 * same BuiltTiming, so callers need not know where the numbers came from. DMT and CVT results are
 * then compared with the CTA-861 table, which can give them a VIC and its sync polarities. Nothing
 * is kept between calls, and refusals are thrown as InputError.
 */
#include "edid/edid_build_timing.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "edid/libdisplay_info.h"
#include "vocabulary/input_error.h"

namespace cv1::edid {

namespace {

// Sizes and rates a source could send and the EDID's fields hold; a Type I
// DisplayID timing takes up to 65536 in each direction, but beyond 16384 no
// formula has been checked.
constexpr int MinimumSide = 64;
constexpr int MaximumSide = 16384;
constexpr double MinimumRefreshHz = 1;
constexpr double MaximumRefreshHz = 1000;
// Two clocks are the same timing's when they differ by less than half the
// 1000/1001 step that tells 59.94 Hz from 60 Hz.
constexpr double SameClockShare = 0.0005;

// These suffixes must stay the ones ParseTimingWord accepts, or a printed request could not be
// read back. Standard has none because a word without a colon leaves the request at that method.
const char* methodWord(TimingMethod method) {
    switch (method) {
    case TimingMethod::Standard: return "";
    case TimingMethod::Cvt: return ":cvt";
    case TimingMethod::CvtRb: return ":rb";
    case TimingMethod::CvtRb2: return ":rb2";
    case TimingMethod::Dmt: return ":dmt";
    case TimingMethod::Vic: return ":vic";
    }
    return "";
}

// Builds the error without throwing it, so the callers' own throw shows that parsing ends there.
InputError badWord(const std::string& word) {
    return InputError("Timing \"" + word +
                      "\" is not of the form WxH@HZ[:cvt|:rb|:rb2|:dmt|:vic], for example 1920x1080@60 or "
                      "2560x1440@144:rb2");
}

// A whole number with nothing after it.
bool readInt(const std::string& text, int& value) {
    // Six digits at most keep the value at 999999 or less, so atoi cannot overflow. Signs and
    // spaces fail the digit check below.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    value = std::atoi(text.c_str());
    return true;
}

// Digits with at most three decimals: 60, 59.94, 143.856.
bool readRate(const std::string& text, double& value) {
    const std::size_t dot = text.find('.');
    int whole = 0;
    // Without a dot, substr takes the whole text. The whole part is required, so ".5" is refused.
    if (!readInt(text.substr(0, dot), whole)) return false;
    value = whole;
    if (dot == std::string::npos) return true;
    const std::string fraction = text.substr(dot + 1);
    int digits = 0;
    // A second dot ends up in the fraction and fails readInt; "60." fails because its fraction is
    // empty.
    if (fraction.empty() || fraction.size() > 3 || !readInt(fraction, digits)) return false;
    // The divisor comes from the number of digits, so leading zeros count: "94" adds 94/100, "05"
    // adds 5/100.
    value += digits / std::pow(10.0, static_cast<double>(fraction.size()));
    return true;
}

std::string sizeText(const TimingRequest& r) {
    char text[64];
    // %g prints six significant digits, enough for 143.856 in full, and drops trailing zeros: a
    // request typed as 60.00 is shown as 60.
    std::snprintf(text, sizeof text, "%dx%d@%g", r.width, r.height, r.refreshHz);
    return text;
}

bool sameClock(std::int64_t a, std::int64_t b) {
    // The tolerance is a share of b, the table's clock. For 148500000 Hz it is about 74250 Hz,
    // while the 1000/1001 variant, 148351648 Hz, is 148352 Hz away and so does not match.
    return std::llabs(a - b) <= static_cast<std::int64_t>(static_cast<double>(b) * SameClockShare);
}

// The CTA-861 format with exactly this timing, 0 when the table has none.
std::uint8_t matchingVic(const BuiltTiming& t) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int vic = 1; vic <= 255; ++vic) {
        const di_cta_video_format* f = di_cta_video_format_from_vic(static_cast<std::uint8_t>(vic));
        if (!f || f->interlaced) continue;
        // Sync polarities are left out of the comparison on purpose: ComputeTiming replaces them
        // after a match. When several formats share a timing, the lowest VIC is returned.
        if (f->h_active == t.hActive && f->v_active == t.vActive && f->h_front == t.hFront && f->h_sync == t.hSync &&
            f->h_back == t.hBack && f->v_front == t.vFront && f->v_sync == t.vSync && f->v_back == t.vBack &&
            sameClock(t.pixelClockHz, f->pixel_clock_hz)) {
            return static_cast<std::uint8_t>(vic);
        }
    }
    return 0;
}

double refreshOf(std::int64_t clockHz, int hTotal, int vTotal) {
    // Computed in double to keep the fraction of a rate: 148500000 / (2200 * 1125) is 60.
    return static_cast<double>(clockHz) / (static_cast<double>(hTotal) * vTotal);
}

// Wide enough that a format running at 60 Hz answers a request for 59.94; exactly half a hertz
// away is no match.
bool rateMatches(double rate, double asked) { return std::abs(rate - asked) < 0.5; }

const di_cta_video_format* vicFormat(const TimingRequest& r) {
    for (int vic = 1; vic <= 255; ++vic) {
        const di_cta_video_format* f = di_cta_video_format_from_vic(static_cast<std::uint8_t>(vic));
        if (!f || f->interlaced || f->h_active != r.width || f->v_active != r.height) continue;
        const int hTotal = f->h_active + f->h_front + f->h_sync + f->h_back;
        const int vTotal = f->v_active + f->v_front + f->v_sync + f->v_back;
        // The first format near enough wins, not the nearest. The caller gets the table's own
        // clock, so the resulting rate can differ slightly from the one asked for.
        if (rateMatches(refreshOf(f->pixel_clock_hz, hTotal, vTotal), r.refreshHz)) return f;
    }
    return nullptr;
}

BuiltTiming fromVic(const di_cta_video_format& f) {
    BuiltTiming t;
    t.hActive = f.h_active;
    t.hFront = f.h_front;
    t.hSync = f.h_sync;
    t.hBack = f.h_back;
    t.vActive = f.v_active;
    t.vFront = f.v_front;
    t.vSync = f.v_sync;
    t.vBack = f.v_back;
    t.hSyncPositive = f.h_sync_polarity == DI_CTA_VIDEO_FORMAT_SYNC_POSITIVE;
    t.vSyncPositive = f.v_sync_polarity == DI_CTA_VIDEO_FORMAT_SYNC_POSITIVE;
    t.pixelClockHz = f.pixel_clock_hz;
    t.vic = f.vic;
    t.origin = "VIC " + std::to_string(f.vic);
    return t;
}

// The library reaches its DMT table through standard timing codes, which
// name a width, one of four aspect ratios and a rate.
const di_dmt_timing* dmtTiming(const TimingRequest& r) {
    struct Aspect {
        di_edid_standard_timing_aspect_ratio code;
        int across, down;
    };
    constexpr std::array<Aspect, 4> aspects = {{{DI_EDID_STANDARD_TIMING_16_10, 16, 10},
                                                {DI_EDID_STANDARD_TIMING_4_3, 4, 3},
                                                {DI_EDID_STANDARD_TIMING_5_4, 5, 4},
                                                {DI_EDID_STANDARD_TIMING_16_9, 16, 9}}};
    const double rounded = std::round(r.refreshHz);
    // A standard timing code holds whole hertz, so a rate such as 59.94 has no DMT timing here.
    if (std::abs(rounded - r.refreshHz) > 1e-9) return nullptr;
    for (const Aspect& a : aspects) {
        // Cross-multiplying compares the ratios without rounding: 1920 * 9 equals 1080 * 16, but
        // 1366 * 9 is 12294 and 768 * 16 is 12288, so 1366x768 fits no ratio and is not looked up.
        if (r.width * a.down != r.height * a.across) continue;
        di_edid_standard_timing code{};
        code.horiz_video = r.width;
        code.aspect_ratio = a.code;
        code.refresh_rate_hz = static_cast<std::int32_t>(rounded);
        if (const di_dmt_timing* d = di_edid_standard_timing_get_dmt(&code)) {
            // The code carries no height, so the entry found is checked against the full size
            // asked for.
            if (d->horiz_video == r.width && d->vert_video == r.height) return d;
        }
    }
    return nullptr;
}

BuiltTiming fromDmt(const di_dmt_timing& d) {
    BuiltTiming t;
    t.hActive = d.horiz_video;
    t.hFront = d.horiz_front_porch;
    t.hSync = d.horiz_sync_pulse;
    // The table gives the whole blanking, and the back porch is what remains: 280 - 88 - 44 = 148
    // for 1920x1080 at 60 Hz.
    t.hBack = d.horiz_blank - d.horiz_front_porch - d.horiz_sync_pulse;
    t.vActive = d.vert_video;
    t.vFront = d.vert_front_porch;
    t.vSync = d.vert_sync_pulse;
    t.vBack = d.vert_blank - d.vert_front_porch - d.vert_sync_pulse;
    t.pixelClockHz = d.pixel_clock_hz;
    // The library's table has no polarities: reduced blanking sends +H -V,
    // the CVT-made entries -H +V, the older ones both positive (a timing the
    // CTA-861 table also has takes that table's below).
    t.hSyncPositive = d.reduced_blanking || d.cvt_id == 0;
    t.vSyncPositive = !d.reduced_blanking;
    char origin[16];
    std::snprintf(origin, sizeof origin, "DMT 0x%02X", d.dmt_id);
    t.origin = origin;
    return t;
}

BuiltTiming fromCvt(const TimingRequest& r, di_cvt_reduced_blanking_version version, const char* name) {
    // Options not set below stay zero, so neither interlacing nor margins are requested.
    di_cvt_options options{};
    options.red_blank_ver = version;
    options.h_pixels = r.width;
    options.v_lines = r.height;
    options.ip_freq_rqd = r.refreshHz;
    di_cvt_timing c{};
    di_cvt_compute(&c, &options);
    const std::array<double, 8> parts = {c.act_pixel_freq, c.total_active_pixels, c.h_front_porch, c.h_sync,
                                         c.h_back_porch,   c.v_front_porch,       c.v_sync,        c.v_back_porch};
    for (double part : parts) {
        // Must come before the rounding below: lround has no usable result for a NaN or an
        // infinity, and the upper bound keeps these values within int.
        if (!std::isfinite(part) || part < 0 || part > 1e7) {
            throw InputError(std::string(name) + " gives no sound timing for " + sizeText(r) + "; try another method");
        }
    }
    // A changed size is refused rather than sent: a 1366-pixel line cut to a multiple of 8 would
    // become 1360.
    if (static_cast<int>(std::lround(c.total_active_pixels)) != r.width || std::lround(c.v_lines_rnd) != r.height) {
        throw InputError(std::string(name) + " makes " + std::to_string(std::lround(c.total_active_pixels)) +
                         " pixels of a " + std::to_string(r.width) +
                         "-pixel line (its widths are multiples of 8); use :rb2 for " + sizeText(r));
    }
    BuiltTiming t;
    t.hActive = r.width;
    t.hFront = static_cast<int>(std::lround(c.h_front_porch));
    t.hSync = static_cast<int>(std::lround(c.h_sync));
    t.hBack = static_cast<int>(std::lround(c.h_back_porch));
    t.vActive = r.height;
    t.vFront = static_cast<int>(std::lround(c.v_front_porch));
    t.vSync = static_cast<int>(std::lround(c.v_sync));
    t.vBack = static_cast<int>(std::lround(c.v_back_porch));
    // The formulas give the clock in MHz; 241.5 becomes 241500000 Hz.
    t.pixelClockHz = std::llround(c.act_pixel_freq * 1e6);
    // CVT's own sync marks: -H +V with full blanking, +H -V reduced.
    const bool reduced = version != DI_CVT_REDUCED_BLANKING_NONE;
    t.hSyncPositive = reduced;
    t.vSyncPositive = !reduced;
    t.origin = name;
    // Checked again after rounding, since a value below 0.5 has become 0. One horizontal porch may
    // be 0 if the other is not, and the vertical front porch may be 0.
    if (t.hSync <= 0 || t.vSync <= 0 || t.hFront + t.hBack <= 0 || t.vBack <= 0 || t.pixelClockHz <= 0) {
        throw InputError(std::string(name) + " gives no sound timing for " + sizeText(r) + "; try another method");
    }
    return t;
}

}  // namespace

// Needs a filled timing: the totals of a default one are 0 and would be the divisor.
double BuiltTiming::refreshHz() const { return refreshOf(pixelClockHz, hTotal(), vTotal()); }

// Pixels per second over pixels per line: 148500000 / 2200 is 67500 lines a second, or 67.5 kHz.
double BuiltTiming::lineRateKHz() const { return static_cast<double>(pixelClockHz) / hTotal() / 1e3; }

TimingRequest ParseTimingWord(const std::string& word) {
    TimingRequest r;
    std::string rest = word;
    // The method is cut off first so that the rate ends the remaining text. A second colon stays
    // in the method and is refused, as is an empty method.
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        const std::string method = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
        if (method == "cvt") r.method = TimingMethod::Cvt;
        else if (method == "rb") r.method = TimingMethod::CvtRb;
        else if (method == "rb2") r.method = TimingMethod::CvtRb2;
        else if (method == "dmt") r.method = TimingMethod::Dmt;
        else if (method == "vic") r.method = TimingMethod::Vic;
        else throw badWord(word);
    }
    const std::size_t x = rest.find('x');
    const std::size_t at = rest.find('@');
    // The order check also keeps at - x - 1 below from wrapping around. In "2560x1440@144" x is 4
    // and at is 9, so the height is the 4 characters from position 5.
    if (x == std::string::npos || at == std::string::npos || at < x) throw badWord(word);
    if (!readInt(rest.substr(0, x), r.width) || !readInt(rest.substr(x + 1, at - x - 1), r.height) ||
        !readRate(rest.substr(at + 1), r.refreshHz)) {
        throw badWord(word);
    }
    // These limits also keep the products in dmtTiming's ratio test far inside int.
    if (r.width < MinimumSide || r.width > MaximumSide || r.height < MinimumSide || r.height > MaximumSide) {
        throw InputError("Timing \"" + word + "\": width and height go from " + std::to_string(MinimumSide) + " to " +
                         std::to_string(MaximumSide));
    }
    if (r.refreshHz < MinimumRefreshHz || r.refreshHz > MaximumRefreshHz) {
        throw InputError("Timing \"" + word + "\": the refresh rate goes from 1 to 1000 Hz");
    }
    return r;
}

std::string TimingWordText(const TimingRequest& request) { return sizeText(request) + methodWord(request.method); }

BuiltTiming ComputeTiming(const TimingRequest& r) {
    BuiltTiming t;
    switch (r.method) {
    case TimingMethod::Vic: {
        const di_cta_video_format* f = vicFormat(r);
        if (!f) throw InputError("CTA-861 has no VIC for " + sizeText(r) + "; leave out :vic for a computed timing");
        // Returns at once, because fromVic has already set the VIC and the table's polarities.
        return fromVic(*f);
    }
    case TimingMethod::Dmt: {
        const di_dmt_timing* d = dmtTiming(r);
        if (!d) throw InputError("The DMT table has no timing for " + sizeText(r) + "; try :cvt, :rb or :rb2");
        t = fromDmt(*d);
        break;
    }
    case TimingMethod::Standard:
        if (const di_dmt_timing* d = dmtTiming(r)) {
            t = fromDmt(*d);
        } else if (r.width % 8 == 0) {
            t = fromCvt(r, DI_CVT_REDUCED_BLANKING_V1, "CVT-RB");
        } else {
            t = fromCvt(r, DI_CVT_REDUCED_BLANKING_V2, "CVT-RB2");
        }
        break;
    case TimingMethod::Cvt: t = fromCvt(r, DI_CVT_REDUCED_BLANKING_NONE, "CVT"); break;
    case TimingMethod::CvtRb: t = fromCvt(r, DI_CVT_REDUCED_BLANKING_V1, "CVT-RB"); break;
    case TimingMethod::CvtRb2: t = fromCvt(r, DI_CVT_REDUCED_BLANKING_V2, "CVT-RB2"); break;
    }
    // A timing the CTA-861 table has is sent with that table's sync marks.
    t.vic = matchingVic(t);
    if (t.vic != 0) {
        // Needs no null check: matchingVic returns a nonzero number only after the same lookup has
        // found a format.
        const di_cta_video_format* f = di_cta_video_format_from_vic(t.vic);
        t.hSyncPositive = f->h_sync_polarity == DI_CTA_VIDEO_FORMAT_SYNC_POSITIVE;
        t.vSyncPositive = f->v_sync_polarity == DI_CTA_VIDEO_FORMAT_SYNC_POSITIVE;
    }
    return t;
}

}  // namespace cv1::edid
