#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cv1::edid {

// The text of the first monitor-name descriptor (tag 0xFC) among the four
// descriptors of block 0; empty when there is none. Stops at a line feed or at
// any byte outside printable ASCII.
std::string ReadMonitorName(std::span<const std::uint8_t> image);

}  // namespace cv1::edid
