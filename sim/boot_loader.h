#pragma once

#include <cstdint>
#include <vector>

#include "converter/state_cells.h"
#include "flash_memory.h"

namespace cv1::sim {

// The converter's boot loader: at power-up and after a reset it starts the
// firmware only from a complete image, and otherwise stays in itself, where
// the flash controller answers (so an update can be run) but the version
// registers read 0 and no EDID window answers.
//
// Both models keep their firmware in a 64 KiB code bank at flash 0x0000 and
// check it the same way: the byte at 0xFFFF must be the CRC-8 (polynomial
// 0x31, initial value 0) of 0x0000..0xFFFE.
//   "DP Emulator": the update's image carries exactly that check value, which
//   the image builder puts at 0xFFFF.
//   "DP Split": its update closes by having the chip form a checksum over
//   0x0000..0xFFFF and by reading back the bank's last byte, 0xFFFF: the
//   loader's check, as its firmware files carry it. The splitter's pages are
//   programmed in ascending order, so an update cut short leaves the bank's
//   end erased and the check fails; an erased bank fails it too (its CRC-8 is
//   0x66, not 0xFF).
bool FirmwareImageComplete(const FlashMemory& flash);

inline constexpr std::uint32_t CodeBankSize = 0x10000;

// The image a simulated converter's flash starts with unless it is told to
// start blank: an erased code bank closed with its check value, which is
// all the boot loader looks at. The same for both models.
std::vector<std::uint8_t> StandInFirmware();

}  // namespace cv1::sim
