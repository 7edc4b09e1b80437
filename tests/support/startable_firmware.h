#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "firmware/crc8.h"

namespace cv1::test {

// An image the simulated converter of either model starts once restarted on
// it: the whole 64 KiB code bank (0xFF after the image's own bytes), closed at
// 0xFFFF by the CRC-8 of the bytes before it, as the splitter's firmware files
// close it and the emulator's image builder does. Longer images keep their
// length.
inline std::vector<std::uint8_t> closedCodeBank(std::vector<std::uint8_t> image) {
    constexpr std::size_t Bank = 0x10000;
    if (image.size() < Bank) image.resize(Bank, 0xFF);
    image[Bank - 1] = firmware::Crc8(std::span(image).first(Bank - 1));
    return image;
}

}  // namespace cv1::test
