#pragma once

// Two EDIDs side by side: their reports field by field, and their bytes, so
// that a change the report does not decode is seen as well.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edid/report/edid_report.h"

namespace cv1::edid {

// Every field of a report under a path "Section/Field", timings as
// "Detailed timings/DTD 1" with their whole line; a section that occurs in
// several blocks has the block in its title ("CTA-861 (block 1)").
std::vector<EdidField> FlattenEdidReport(const EdidReport& report);

struct EdidDifference {
    std::string path;
    std::string a;  // "(absent)" when only the other report has the field
    std::string b;
};

struct EdidDiffOptions {
    // The serial number, its text and the manufacture week tell two units of
    // one monitor apart; they are left out unless asked for.
    bool includeSerial = false;
};

std::vector<EdidDifference> DiffEdidReports(const EdidReport& a, const EdidReport& b, EdidDiffOptions options = {});

inline constexpr const char* AbsentField = "(absent)";

// The bytes that differ, as runs of neighbouring bytes within a block:
// path "Bytes/Block 1 0x25-0x27", values in hex ("10 20 30"). A block only
// one EDID has is one difference. Without includeSerial the serial number,
// the manufacture week, the serial text and the base block's checksum are
// left out when nothing else in the base block differs.
std::vector<EdidDifference> DiffEdidBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                          EdidDiffOptions options = {});

}  // namespace cv1::edid
