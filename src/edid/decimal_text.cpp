/*
 * Reads a number out of typed text in one pass, gathering the digits in 64 bits and clamping to 32
 * bits at the end.
 */
#include "edid/decimal_text.h"

#include <limits>

namespace cv1::edid {

std::int32_t LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Max + 1 rather than Max, so that "-2147483648" still negates to exactly Min; a positive
        // 2147483648 is cut to Max below.
        if (value > Max + 1) value = Max + 1;  // keeps the loop from overflowing
    }
    if (negative) value = -value;
    if (value > Max) return static_cast<std::int32_t>(Max);
    if (value < Min) return static_cast<std::int32_t>(Min);
    return static_cast<std::int32_t>(value);
}

}  // namespace cv1::edid
