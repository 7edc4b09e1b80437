#pragma once

// The entries of the EDID list and the order the operator sees them in.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace cv1::edid {

inline constexpr std::string_view DefaultChoice = "Default";
inline constexpr std::string_view CustomizeChoice = "Customize";

// In the order the list is filled. " 1280x720@60" starts with a blank on
// purpose: it sorts to the top of the list.
extern const std::array<std::string_view, 41> EdidPresetNames;

// Order of the sorted drop-down lists: case-insensitive, a blank before other
// signs, signs before digits, digits before letters. Toolkits sort by locale,
// which ignores the leading blank, so lists are sorted with this instead.
bool ListTextLess(std::string_view left, std::string_view right);

// EdidPresetNames in the order the operator sees them.
std::vector<std::string> SortedEdidPresetNames();

}  // namespace cv1::edid
