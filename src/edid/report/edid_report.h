#pragma once

// Everything an EDID says, and whether it is sound: the decode comes from
// libdisplay-info, the integrity findings and the consistency rules are ours.
// The report is plain data; the commands and the window lay it out.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vocabulary/input_error.h"

namespace cv1::edid {

// Any block number the report uses for something that belongs to the whole
// EDID rather than to one block (a missing block, the range-limits rule).
inline constexpr int WholeEdid = -1;

enum class FindingLevel { Failure, Warning };

struct EdidFinding {
    FindingLevel level = FindingLevel::Warning;
    int block = WholeEdid;
    std::string text;  // one plain sentence
};

enum class TimingKind { Established, Standard, Detailed, Vic, DisplayId };

// One video timing as a source would send it.
struct EdidTiming {
    TimingKind kind = TimingKind::Detailed;
    int block = 0;
    std::string label;  // "DTD 1", "DMT 0x04", "VIC  16", "STD", "DisplayID"
    int hActive = 0, vActive = 0;
    bool interlaced = false;
    double pixelClockMHz = 0;
    // Zero blanking means the source gives only size and rate (a standard
    // timing that is neither in DMT nor computable).
    int hFront = 0, hSync = 0, hBack = 0;
    int vFront = 0, vSync = 0, vBack = 0;
    // A detailed timing's borders, on each side, outside the active picture.
    int hBorder = 0, vBorder = 0;
    char hPolarity = '?', vPolarity = '?';  // 'P', 'N' or '?' when the signal has none
    double refreshGivenHz = 0;               // for timings without blanking
    int imageWidthMm = 0, imageHeightMm = 0;  // detailed timings only
    bool native = false;                      // VICs: the native mark
    bool evenFields = false;                  // an interlaced VIC whose fields have the same lines (VIC 39)
    bool ycbcr420Only = false;                // VICs from the 4:2:0 video data block
    std::string pictureAspect;                // VICs: the picture's shape, whatever the pixels'

    bool hasBlanking() const { return hFront + hSync + hBack > 0; }
    int hTotal() const { return hActive + 2 * hBorder + hFront + hSync + hBack; }
    int vTotal() const { return vActive + 2 * vBorder + vFront + vSync + vBack; }
    double refreshHz() const;
    double lineRateKHz() const;
    // The picture aspect a VIC states, else the pixel ratio reduced ("16:9",
    // "16:10", "683:384").
    std::string aspect() const;
};

struct EdidField {
    std::string name;
    std::string value;
};

// A titled group of fields; the block the fields come from.
struct EdidSection {
    std::string title;
    int block = 0;
    std::vector<EdidField> fields;
};

struct EdidBlockInfo {
    int index = 0;
    std::uint8_t tag = 0;
    std::string name;      // "Base EDID", "CTA-861", "DisplayID", ...
    bool checksumGood = true;
};

struct EdidReport {
    std::size_t byteCount = 0;
    std::vector<EdidBlockInfo> blocks;  // the whole blocks present
    std::vector<EdidSection> sections;
    std::vector<EdidTiming> timings;
    std::vector<EdidFinding> findings;
    // The blocks, data blocks and descriptors the report does not decode,
    // one phrase each: "block 1: Vendor-Specific Video Data Block (Dolby) at 0x2A".
    std::vector<std::string> notDecoded;

    bool hasFailures() const;
    std::size_t count(FindingLevel level) const;
    // The field value of the first section with that title, "" when absent.
    std::string field(const std::string& section, const std::string& name) const;
};

// Input that is no EDID at all: too short for a header, or not starting with
// one. The message names the byte count and what was missing.
class NotAnEdid : public InputError {
public:
    using InputError::InputError;
};

// The report of any bytes that start with an EDID header (a header with at
// most two damaged bytes still counts, and is a finding). Throws NotAnEdid
// otherwise. Reads nothing past the span.
EdidReport BuildEdidReport(std::span<const std::uint8_t> bytes);

// "1920x1080 60.000 Hz 16:9 67.500 kHz 148.500 MHz", as edid-decode prints a
// timing; a timing without blanking gives size, rate and aspect only.
std::string TimingLine(const EdidTiming& timing);

// "Front porch 88, sync 44, back porch 148, +" style detail for both
// directions: "H 88 44 148 P, V 4 5 36 P".
std::string TimingBlankingText(const EdidTiming& timing);

const char* TimingKindTitle(TimingKind kind);

// "EDID sound: no failures, no warnings" and the like: one line.
std::string EdidVerdict(const EdidReport& report);

}  // namespace cv1::edid
