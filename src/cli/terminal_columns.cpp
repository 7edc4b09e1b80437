#include "cli/terminal_columns.h"

#include <array>
#include <cstdint>
#include <utility>

namespace cv1::cli {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr std::array<Range, 16> WideRanges{{
    {0x1100, 0x115F},    // Hangul leading consonants
    {0x2E80, 0x303E},    // CJK radicals, punctuation
    {0x3041, 0x33FF},    // kana, CJK symbols
    {0x3400, 0x4DBF},    // CJK extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE19},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility and small forms
    {0xFF00, 0xFF60},    // full-width forms
    {0xFFE0, 0xFFE6},    // full-width signs
    {0x1F300, 0x1F64F},  // pictographs and emoticons
    {0x1F900, 0x1F9FF},  // supplemental pictographs
    {0x20000, 0x2FFFD},  // CJK extensions B and after
    {0x30000, 0x3FFFD},
}};

constexpr std::array<Range, 6> ZeroWidthRanges{{
    {0x0300, 0x036F},  // combining diacritical marks
    {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},  // zero-width spaces and marks
    {0x20D0, 0x20FF},
    {0xFE20, 0xFE2F},
}};

template <std::size_t N>
bool within(char32_t c, const std::array<Range, N>& ranges) {
    for (const Range& range : ranges)
        if (c >= range.first && c <= range.last) return true;
    return false;
}

std::size_t columnsOfCharacter(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
    if (within(c, ZeroWidthRanges)) return 0;
    return within(c, WideRanges) ? 2 : 1;
}

// The character at the start of `text` and how many bytes it takes; a byte
// that starts no well-formed sequence is one character of its own.
std::pair<char32_t, std::size_t> firstCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || length > text.size()) return {0xFFFD, 1};
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return {c, length};
}

}  // namespace

std::size_t columnsOf(std::string_view text) {
    std::size_t columns = 0;
    while (!text.empty()) {
        const auto [c, length] = firstCharacter(text);
        columns += columnsOfCharacter(c);
        text.remove_prefix(length);
    }
    return columns;
}

std::string fitToColumns(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    std::size_t bytes = 0;
    while (bytes < text.size()) {
        const auto [c, length] = firstCharacter(text.substr(bytes));
        const std::size_t width = columnsOfCharacter(c);
        if (used + width > columns) break;
        used += width;
        bytes += length;
    }
    return std::string(text.substr(0, bytes));
}

}  // namespace cv1::cli
