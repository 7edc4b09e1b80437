#include "edid/edid_input_bytes.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "edid/edid_image.h"
#include "edid/edid_text.h"

namespace cv1::edid {

int WrongEdidHeaderBytes(std::span<const std::uint8_t> bytes) {
    int wrong = 0;
    for (std::size_t i = 0; i < EdidHeader.size(); ++i) wrong += bytes[i] != EdidHeader[i];
    return wrong;
}

bool StartsWithEdidHeader(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= EdidHeader.size() && WrongEdidHeaderBytes(bytes) <= EdidHeaderMaxDamagedBytes;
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
