#pragma once

// The timings `edid build` puts into an EDID: a word such as
// "2560x1440@144:rb2" taken apart, and the full timing computed for it by
// VESA's CVT formulas or taken from the DMT and CTA-861 tables.

#include <cstdint>
#include <string>

namespace cv1::edid {

enum class TimingMethod {
    Standard,  // the DMT table's timing when it has one, else CVT reduced blanking
    Cvt,       // CVT with its full blanking
    CvtRb,     // CVT reduced blanking, first version
    CvtRb2,    // CVT reduced blanking, second version
    Dmt,       // the DMT table only
    Vic,       // the CTA-861 table only
};

struct TimingRequest {
    int width = 0, height = 0;
    double refreshHz = 0;
    TimingMethod method = TimingMethod::Standard;
};

// A progressive timing with everything a source needs to send it.
struct BuiltTiming {
    int hActive = 0, hFront = 0, hSync = 0, hBack = 0;
    int vActive = 0, vFront = 0, vSync = 0, vBack = 0;
    bool hSyncPositive = false, vSyncPositive = false;
    std::int64_t pixelClockHz = 0;
    std::uint8_t vic = 0;  // the CTA-861 format with exactly this timing, 0 for none
    std::string origin;    // "CVT-RB2", "DMT 0x52", "VIC 4", ...

    int hTotal() const { return hActive + hFront + hSync + hBack; }
    int vTotal() const { return vActive + vFront + vSync + vBack; }
    double refreshHz() const;
    double lineRateKHz() const;
};

// "WxH@HZ" with an optional ":cvt", ":rb", ":rb2", ":dmt" or ":vic". Throws
// InputError saying what the word should look like.
TimingRequest ParseTimingWord(const std::string& word);

// The timing for a request; throws InputError when its method has none for
// that size and rate (no DMT or VIC entry, a CVT width that is no multiple of
// 8, a size or rate no formula gives a sound timing for).
BuiltTiming ComputeTiming(const TimingRequest& request);

// "1920x1080@60" as the operator wrote it, method included.
std::string TimingWordText(const TimingRequest& request);

}  // namespace cv1::edid
