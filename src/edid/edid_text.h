#pragma once

// The hexadecimal text form of an EDID, as the editor shows it and text files
// hold it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv1::edid {

// "%02X " per byte, or "0x%02X " with the "0x" form; "\r\n" after every 16th
// byte and a second one after every 128th, leaving an empty line between blocks.
std::string ShowEdidText(std::span<const std::uint8_t> bytes, bool hexPrefix);

// Every byte the text holds. Blanks, tabs, line breaks and commas separate
// nothing: they are dropped first, then "0x"/"0X" at even positions, and the
// rest is read two characters at a time. Characters that are not hexadecimal
// digits are not refused but count as 0xF0 (first of a pair) or 0xFF (second),
// and an odd last character is paired with such a bad second one.
std::vector<std::uint8_t> ParseEdidText(std::string_view text);

// What ParseEdidText would silently take its own way: the first character that
// is not a hexadecimal digit, or an odd digit count. Nothing when the text is
// clean. For callers that would rather refuse such a text than convert it.
std::optional<std::string> EdidTextFault(std::string_view text);

}  // namespace cv1::edid
