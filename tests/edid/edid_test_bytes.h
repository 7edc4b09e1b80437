#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "edid/edid_templates.h"

namespace cv1::edid {

inline std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> templateBytes() { return {EdidTemplate.begin(), EdidTemplate.end()}; }

}  // namespace cv1::edid
