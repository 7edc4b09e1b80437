#pragma once

#include <cstdint>
#include <vector>

namespace cv1::test {

// What a new simulated converter's flash holds unless it starts blank: the
// stand-in firmware, an erased 64 KiB code bank closed at 0xFFFF by its
// CRC-8, 0x66, and the rest erased. A flash that still holds exactly this
// was never erased or programmed.
inline bool holdsOnlyStandInFirmware(const std::vector<std::uint8_t>& flash) {
    for (std::size_t i = 0; i < flash.size(); ++i)
        if (flash[i] != (i == 0xFFFF ? 0x66 : 0xFF)) return false;
    return !flash.empty();
}

}  // namespace cv1::test
