#pragma once

// What every command that mends an EDID says: the changes, or what could not
// be mended.

#include <cstdint>
#include <ostream>
#include <span>

#include "edid/edid_mend.h"

namespace cv1::cli {

// Mends `bytes` and lists each change on `out`. When failures remain, names
// them on standard error and ends the command with exit code 1; nothing is
// written or sent then.
edid::MendedEdid mendedOrRefused(std::span<const std::uint8_t> bytes, std::ostream& out);

}  // namespace cv1::cli
