/*
 * Computes, repairs and checks EDID checksums, all through one byte sum modulo 256. Repair and
 * check both stop after block 0 when the image announces no extension.
 */
#include "edid/edid_checksums.h"

#include <algorithm>
#include <array>

#include "edid/edid_image.h"

namespace cv1::edid {

namespace {

// The byte that makes the covered bytes add up to 0 modulo 256.
std::uint8_t complementOf(std::span<const std::uint8_t> bytes) {
    // A sum of F0 gives 10. A sum of 0 gives 256, which the cast turns into 0.
    return static_cast<std::uint8_t>(256u - EdidByteSum(bytes));
}

}  // namespace

std::uint8_t EdidByteSum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>(sum);
}

void FixEdidChecksums(std::span<std::uint8_t> image) {
    RequireEdidCore(image.size(), "FixEdidChecksums");
    image[EdidByte::Block0Checksum] = complementOf(image.subspan(0, 127));
    if (image[EdidByte::ExtensionCount] == 0) return;
    // The section checksum is part of the block sum, so it goes first.
    if (image[EdidByte::ExtensionTag] == DisplayIdExtensionTag) {
        // Covers bytes 129 to 253: the extension tag before them and the block checksum after them
        // stay outside the section.
        image[EdidByte::DisplayIdChecksum] = complementOf(image.subspan(129, 125));
    }
    image[EdidByte::Block1Checksum] = complementOf(image.subspan(128, 127));
}

EdidValidity ValidateEdid(std::span<const std::uint8_t> image) {
    RequireEdidCore(image.size(), "ValidateEdid");
    // The first fault found is the one returned, so a wrong header hides wrong checksums.
    if (!std::equal(EdidHeader.begin(), EdidHeader.end(), image.begin())) return EdidValidity::HeaderWrong;
    if (EdidByteSum(image.subspan(0, 128)) != 0) return EdidValidity::Block0ChecksumWrong;
    if (image[EdidByte::ExtensionCount] == 0) return EdidValidity::Good;
    if (EdidByteSum(image.subspan(128, 128)) != 0) return EdidValidity::Block1ChecksumWrong;
    return EdidValidity::Good;
}

}  // namespace cv1::edid
