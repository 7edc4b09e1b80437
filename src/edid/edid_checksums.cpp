#include "edid/edid_checksums.h"

#include <algorithm>
#include <array>

#include "edid/edid_image.h"

namespace cv1::edid {

namespace {

std::uint8_t sumOf(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>(sum);
}

// The byte that makes the covered bytes add up to 0 modulo 256.
std::uint8_t complementOf(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(256u - sumOf(bytes));
}

constexpr std::array<std::uint8_t, 8> Header = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

}  // namespace

void FixEdidChecksums(std::span<std::uint8_t> image) {
    RequireEdidCore(image.size(), "FixEdidChecksums");
    image[EdidByte::Block0Checksum] = complementOf(image.subspan(0, 127));
    if (image[EdidByte::ExtensionCount] == 0) return;
    // The section checksum is part of the block sum, so it goes first.
    if (image[EdidByte::ExtensionTag] == DisplayIdExtensionTag) {
        image[EdidByte::DisplayIdChecksum] = complementOf(image.subspan(129, 125));
    }
    image[EdidByte::Block1Checksum] = complementOf(image.subspan(128, 127));
}

EdidValidity ValidateEdid(std::span<const std::uint8_t> image) {
    RequireEdidCore(image.size(), "ValidateEdid");
    if (!std::equal(Header.begin(), Header.end(), image.begin())) return EdidValidity::HeaderWrong;
    if (sumOf(image.subspan(0, 128)) != 0) return EdidValidity::Block0ChecksumWrong;
    if (image[EdidByte::ExtensionCount] == 0) return EdidValidity::Good;
    if (sumOf(image.subspan(128, 128)) != 0) return EdidValidity::Block1ChecksumWrong;
    return EdidValidity::Good;
}

}  // namespace cv1::edid
