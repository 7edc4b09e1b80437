#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cv1::records {

// The SHA-256 of `bytes` (FIPS 180-4) as 64 lower-case hex digits, which is
// how sha256sum prints it, so that a record's file can be found again.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace cv1::records
