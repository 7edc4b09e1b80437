/*
 * Builds the report of an EDID from its bytes and derives the rates and texts shown with it.
 * BuildEdidReport runs the integrity check, hands the repaired copy to the decoder, applies the
 * consistency rules to the facts that come back, and then puts the findings in order without
 * repeats. Rates, aspect and timing lines are worked out from the stored timing when asked for, so
 * they follow a change to its fields. The verdict rests on the number of failures and warnings.
 */
#include "edid/report/edid_report.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "edid/edid_image.h"
#include "edid/report/edid_integrity.h"
#include "edid/report/report_parts.h"

namespace cv1::edid {

double EdidTiming::refreshHz() const {
    // Without blanking or a clock the rate cannot be worked out, so the one given with the timing
    // is returned.
    if (!hasBlanking() || pixelClockMHz <= 0) return refreshGivenHz;
    // The border counts twice, once above and once below the picture.
    const int vBlank = 2 * vBorder + vFront + vSync + vBack;
    // An interlaced frame is sent as two fields, each of half the lines plus
    // the blanking, half a line apart (but for VIC 39's alike fields).
    const double lines = interlaced ? vActive / 2.0 + vBlank + (evenFields ? 0.0 : 0.5) : static_cast<double>(vTotal());
    // For 1080i at 74.25 MHz with 2200 pixels a line and 22 blanking lines, a field has 540 + 22 +
    // 0.5 = 562.5 lines, and 74250000 / (2200 * 562.5) = 60 Hz. For interlaced timings this is the
    // field rate.
    return pixelClockMHz * 1e6 / (static_cast<double>(hTotal()) * lines);
}

double EdidTiming::lineRateKHz() const {
    // 0 stands for a rate that is not known; TimingLine tests the same condition and leaves the
    // line rate out.
    if (!hasBlanking() || pixelClockMHz <= 0) return 0;
    return pixelClockMHz * 1e3 / hTotal();
}

std::string EdidTiming::aspect() const {
    if (!pictureAspect.empty()) return pictureAspect;
    if (hActive <= 0 || vActive <= 0) return "?";
    // Both sizes are above zero here, so the divisor is at least 1. 1920x1200 reduces to 8:5,
    // which is written as the usual 16:10, while 1366x768 stays the unfamiliar 683:384.
    int d = std::gcd(hActive, vActive);
    int h = hActive / d;
    int v = vActive / d;
    if (h == 8 && v == 5) {
        h = 16;
        v = 10;
    }
    return std::to_string(h) + ":" + std::to_string(v);
}

std::string TimingLine(const EdidTiming& t) {
    char text[160];
    const char* scan = t.interlaced ? "i" : "";
    if (!t.hasBlanking() || t.pixelClockMHz <= 0) {
        std::snprintf(text, sizeof text, "%dx%d%s %.3f Hz %s", t.hActive, t.vActive, scan, t.refreshHz(),
                      t.aspect().c_str());
    } else {
        std::snprintf(text, sizeof text, "%dx%d%s %.3f Hz %s %.3f kHz %.3f MHz", t.hActive, t.vActive, scan,
                      t.refreshHz(), t.aspect().c_str(), t.lineRateKHz(), t.pixelClockMHz);
    }
    return text;
}

std::string TimingBlankingText(const EdidTiming& t) {
    // Callers can test for the empty text, as FlattenEdidReport does before it adds a separator.
    if (!t.hasBlanking()) return "";
    char text[160];
    std::snprintf(text, sizeof text, "Hfront %d Hsync %d Hback %d Hpol %c, Vfront %d Vsync %d Vback %d Vpol %c",
                  t.hFront, t.hSync, t.hBack, t.hPolarity, t.vFront, t.vSync, t.vBack, t.vPolarity);
    std::string result = text;
    if (t.hBorder || t.vBorder) {
        result += ", borders " + std::to_string(t.hBorder) + " and " + std::to_string(t.vBorder);
    }
    return result;
}

const char* TimingKindTitle(TimingKind kind) {
    switch (kind) {
    case TimingKind::Established: return "Established timings";
    case TimingKind::Standard: return "Standard timings";
    case TimingKind::Detailed: return "Detailed timings";
    case TimingKind::Vic: return "CTA-861 video formats";
    case TimingKind::DisplayId: return "DisplayID timings";
    }
    // Reached for a value outside the named kinds. The titles are also the first part of the
    // timing paths that FlattenEdidReport builds.
    return "Timings";
}

bool EdidReport::hasFailures() const { return count(FindingLevel::Failure) > 0; }

std::size_t EdidReport::count(FindingLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(), [&](const EdidFinding& f) { return f.level == level; }));
}

// The first section with this title settles the answer; later ones of the same title are not
// searched. An empty result can mean no such section, no such field or an empty value.
std::string EdidReport::field(const std::string& section, const std::string& name) const {
    for (const EdidSection& s : sections) {
        if (s.title != section) continue;
        for (const EdidField& f : s.fields) {
            if (f.name == name) return f.value;
        }
        return "";
    }
    return "";
}

std::string EdidVerdict(const EdidReport& report) {
    const std::size_t failures = report.count(FindingLevel::Failure);
    const std::size_t warnings = report.count(FindingLevel::Warning);
    auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (failures == 0 && warnings == 0) return "EDID sound: no failures, no warnings.";
    if (failures == 0) return "EDID usable: no failures, " + counted(warnings, "warning", "warnings") + " to read as advice.";
    return "EDID has " + counted(failures, "failure", "failures") + " and " + counted(warnings, "warning", "warnings") +
           ": many sources still use such EDIDs, but check the failures before relying on it.";
}

EdidReport BuildEdidReport(std::span<const std::uint8_t> bytes) {
    EdidIntegrity integrity = CheckEdidIntegrity(bytes);
    EdidReport report;
    report.byteCount = bytes.size();
    report.blocks = integrity.blocks;
    report.findings = integrity.findings;
    // The copy can be longer than the input because of the padding: 100 bytes make a 128-byte
    // copy, and 100 is passed on as the number really present.
    const std::size_t presentBytes = std::min(bytes.size(), integrity.decodable.size());
    const report_parts::DecodedFacts facts = report_parts::DecodeWithLibrary(integrity.decodable, presentBytes, report);
    report_parts::ApplyConsistencyRules(facts, report);
    // An announced extension block cut short is not decoded at all.
    const std::size_t whole = integrity.decodable.size();
    // With 300 bytes and 2 extensions announced, the copy has 256 bytes and 44 are left over; the
    // count 2 >= 256 / 128, so block 2 is noted as cut off after 44 bytes. With 1 announced, the
    // 44 bytes belong to no announced block and get no note. The size tests come first, so the
    // count byte is there to be read.
    if (bytes.size() > whole && bytes.size() - whole < 128 && whole >= 128 &&
        bytes[EdidByte::ExtensionCount] >= whole / 128) {
        report.notDecoded.push_back("block " + std::to_string(whole / 128) + ": cut off after " +
                                    std::to_string(bytes.size() - whole) + " of its 128 bytes");
    }
    // A stable sort keeps the findings of one block in the order they already had.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const EdidFinding& a, const EdidFinding& b) { return a.block < b.block; });
    // The library repeats a message for each instance it finds (up to four
    // times); a finding is said once.
    std::vector<EdidFinding> unique;
    for (EdidFinding& f : report.findings) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const EdidFinding& u) {
            return u.block == f.block && u.level == f.level && u.text == f.text;
        });
        // The first of several equal findings is kept, so the sorted order holds. A finding is
        // moved after its comparison, so no emptied text is compared.
        if (!seen) unique.push_back(std::move(f));
    }
    report.findings = std::move(unique);
    return report;
}

}  // namespace cv1::edid
