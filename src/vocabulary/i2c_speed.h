#pragma once

#include <array>
#include <cstdint>

namespace cv1 {

// The bridge's I2C clocks by their position in the speed list, which is the
// clock's number in the mode CH341SetStream takes.
inline constexpr std::array<const char*, 4> I2cSpeedNames{"20 kHz", "100 kHz", "400 kHz", "750 kHz"};

// 100 kHz: the clock the window starts with and cv1 connects at, and the one
// the doctor falls back to, since any wiring that works at all works at it.
inline constexpr std::uint32_t DefaultSpeedPosition = 1;

}  // namespace cv1
