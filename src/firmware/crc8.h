#pragma once

#include <cstdint>
#include <span>

namespace cv1::firmware {

// CRC-8 with polynomial 0x31, initial value 0, no reflection, no final XOR,
// most significant bit first: the check byte the "DP Emulator" firmware
// expects in the last byte of its image. "123456789" gives 0xA2.
std::uint8_t Crc8(std::span<const std::uint8_t> data);

}  // namespace cv1::firmware
