#include "edid/edid_input_bytes.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "edid/edid_text.h"

namespace cv1::edid {

namespace {

constexpr std::array<std::uint8_t, 8> Header = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr int MaxDamagedHeaderBytes = 2;

}  // namespace

bool StartsWithEdidHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < Header.size()) return false;
    int wrong = 0;
    for (std::size_t i = 0; i < Header.size(); ++i) wrong += bytes[i] != Header[i];
    return wrong <= MaxDamagedHeaderBytes;
}

std::vector<std::uint8_t> EdidBytesFromInput(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> raw(input.begin(), input.end());
    if (StartsWithEdidHeader(input)) return raw;
    const auto end = std::find(input.begin(), input.end(), std::uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(input.data()),
                                static_cast<std::size_t>(end - input.begin()));
    if (text.find_first_not_of(" \t\r\n,") == std::string_view::npos || EdidTextFault(text)) return raw;
    return ParseEdidText(text);
}

}  // namespace cv1::edid
