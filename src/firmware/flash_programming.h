#pragma once

#include <cstdint>
#include <span>

#include "bridge/converter_bus.h"
#include "bridge/progress_sink.h"

namespace cv1::firmware {

// "DP Split": erases 0x000000..0x03FFFF block by block, waiting for each erase,
// then sends the image in 256-byte pages from offset 0 (the last page padded
// with 0xFF) and closes the flash again. Reports the share of pages sent.
void ProgramSplitFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress);

// "DP Emulator": erases the two 32 KiB blocks of the 64 KiB image, then
// programs it in 32-byte chunks at their addresses. Reports the share of
// chunks sent; leaves the loop early when the bridge is reported removed.
void ProgramEmulatorFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress);

// Reads the image's length of flash from address 0 and compares: true when
// every byte matches. Without an answering bridge nothing can match.
bool VerifyFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress);

}  // namespace cv1::firmware
