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

}  // namespace cv1::edid
