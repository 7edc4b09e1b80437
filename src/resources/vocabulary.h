#pragma once

#include <array>
#include <string_view>

namespace cv1::resources {

// The MODEL list, kept in this order; the position is the `ModelFlag`.
inline constexpr std::array<std::string_view, 2> ModelNames{"DP Split", "DP Emulator"};

// The I2C speed list. Its sorted position is the bridge's speed code, so the
// 20 kHz entry carries a leading blank to sort first.
inline constexpr std::array<std::string_view, 4> SpeedNames{" 20KHz", "100KHz", "400KHz", "750KHz"};

// The output port list.
inline constexpr std::array<std::string_view, 2> OutputNames{"Out1", "Out2"};

}  // namespace cv1::resources
