#include "edid/edid_text.h"

#include <cstdio>

namespace cv1::edid {

namespace {

int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Steps 1 and 2 of reading: separators out, then "0x" prefixes at even places.
std::string hexDigitsOf(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != ' ' && c != '\n' && c != '\r' && c != ',') packed += c;
    }
    std::string kept;
    kept.reserve(packed.size());
    for (std::size_t i = 0; i < packed.size(); i += 2) {
        const std::string_view piece = std::string_view(packed).substr(i, 2);
        if (piece == "0x" || piece == "0X") continue;
        kept += piece;
    }
    return kept;
}

}  // namespace

std::string ShowEdidText(std::span<const std::uint8_t> bytes, bool hexPrefix) {
    std::string text;
    text.reserve(bytes.size() * 5 + bytes.size() / 8 + 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char entry[8];
        std::snprintf(entry, sizeof entry, hexPrefix ? "0x%02X " : "%02X ", bytes[i]);
        text += entry;
        const std::size_t count = i + 1;
        if (count % 16 == 0) text += "\r\n";
        if (count % 128 == 0) text += "\r\n";
    }
    return text;
}

std::vector<std::uint8_t> ParseEdidText(std::string_view text) {
    const std::string kept = hexDigitsOf(text);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kept.size() / 2 + 1);
    for (std::size_t i = 0; i < kept.size(); i += 2) {
        const int high = hexDigitValue(static_cast<unsigned char>(kept[i]));
        const int low = i + 1 < kept.size() ? hexDigitValue(static_cast<unsigned char>(kept[i + 1])) : -1;
        const int value = (high < 0 ? 0xF0 : high * 16) + (low < 0 ? 0xFF : low);
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return bytes;
}

std::optional<std::string> EdidTextFault(std::string_view text) {
    const std::string kept = hexDigitsOf(text);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto c = static_cast<unsigned char>(kept[i]);
        if (hexDigitValue(c) >= 0) continue;
        char shown[8];
        std::snprintf(shown, sizeof shown, c >= 0x20 && c < 0x7F ? "\"%c\"" : "0x%02X", c);
        return "byte " + std::to_string(i / 2 + 1) + " holds " + shown + ", which is not a hexadecimal digit";
    }
    if (kept.size() % 2 != 0) {
        return "the text holds an odd number of hexadecimal digits (" + std::to_string(kept.size()) +
               "): its last byte has only one";
    }
    return std::nullopt;
}

}  // namespace cv1::edid
