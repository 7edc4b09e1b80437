#pragma once

#include <cstdint>
#include <string_view>

namespace cv1::edid {

// The leading decimal integer of a text typed into a box: blanks skipped, an
// optional sign, digits up to the first other character; 0 when there is none
// ("594.00MHz" gives 594). Values beyond the 32-bit range stop at its ends
// rather than wrap.
std::int32_t LeadingInteger(std::string_view text);

}  // namespace cv1::edid
