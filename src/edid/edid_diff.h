#pragma once

// Two EDID reports side by side, field by field.

#include <string>
#include <vector>

#include "edid/edid_report.h"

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

}  // namespace cv1::edid
