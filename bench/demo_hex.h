#pragma once

#include <cstddef>
#include <string>

namespace cv1::bench {

// Made-up firmware of `size` bytes from address 0 as an Intel HEX text, 32
// data bytes a record; the same bytes on every call.
std::string demoHex(std::size_t size);

}  // namespace cv1::bench
