#pragma once

#include <cstdint>
#include <vector>

namespace cv1::sim {

// The monitors the simulated converter has on its outputs unless told
// otherwise: two made-up monitors whose EDIDs pass every check.
//   Out1: 1920 x 1080 at 60 Hz, with a CTA-861 extension (256 bytes)
//   Out2: 2560 x 1440 at 60 Hz, base block only (128 bytes)
std::vector<std::uint8_t> DefaultMonitorEdid(std::size_t output);

}  // namespace cv1::sim
