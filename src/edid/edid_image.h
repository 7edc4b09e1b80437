#pragma once

// The EDID image as the tool holds it: up to four 128-byte blocks. Only blocks
// 0 and 1 are interpreted; blocks 2 and 3 travel as bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace cv1::edid {

// The eight bytes every EDID starts with.
inline constexpr std::array<std::uint8_t, 8> EdidHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

inline constexpr std::size_t EdidBlockSize = 128;
// What checksums, generation and field coding work on: block 0 and block 1.
inline constexpr std::size_t EdidCoreSize = 256;
// Size of the working image and of the snapshot.
inline constexpr std::size_t EdidImageSize = 512;

using EdidBuffer = std::array<std::uint8_t, EdidImageSize>;

// Byte positions the tool reads or writes in blocks 0 and 1.
namespace EdidByte {
inline constexpr std::size_t Revision = 19;
inline constexpr std::size_t VideoInput = 20;
inline constexpr std::size_t Features = 24;
// The first of the base block's four 18-byte descriptors.
inline constexpr std::size_t FirstDescriptor = 54;
inline constexpr std::size_t ExtensionCount = 126;
inline constexpr std::size_t Block0Checksum = 127;
inline constexpr std::size_t ExtensionTag = 128;
inline constexpr std::size_t DisplayIdTiming = 136;  // Type I descriptor, 20 bytes
inline constexpr std::size_t DisplayIdChecksum = 254;
inline constexpr std::size_t Block1Checksum = 255;
}  // namespace EdidByte

inline constexpr std::size_t EdidDescriptorSize = 18;
inline constexpr std::size_t EdidDescriptorCount = 4;

inline constexpr std::uint8_t CtaExtensionTag = 0x02;
inline constexpr std::uint8_t DisplayIdExtensionTag = 0x70;

// Every routine that interprets blocks 0 and 1 needs both of them present;
// a shorter buffer is a caller's mistake, not a property of the EDID.
inline void RequireEdidCore(std::size_t size, const char* who) {
    if (size < EdidCoreSize) {
        throw std::invalid_argument(std::string(who) + " needs an image of at least 256 bytes, got " +
                                    std::to_string(size));
    }
}

}  // namespace cv1::edid
