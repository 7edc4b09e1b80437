// Small text helpers the decode files share.

#include <cstdio>

#include "edid/report/report_parts.h"

namespace cv1::edid::report_parts {

std::string FormatNumbers(const char* pattern, double a, double b, double c) {
    char text[160];
    // The values go through varargs as doubles, so a pattern may use floating-point conversions
    // but not %d. Arguments the pattern does not name are ignored, and text past 159 characters is
    // cut.
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

std::string ListOf(std::initializer_list<std::pair<bool, const char*>> flags) {
    std::string text;
    for (const auto& [set, name] : flags) {
        if (!set) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text.empty() ? "none" : text;
}

std::string HexByte(unsigned value) {
    char text[8];
    // The mask keeps the result at two digits, so it fits the buffer: 0x12A gives "0x2A".
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

std::string YesNo(bool value) { return value ? "yes" : "no"; }

void AddField(EdidSection& section, std::string name, std::string value) {
    section.fields.push_back({std::move(name), std::move(value)});
}

}  // namespace cv1::edid::report_parts
