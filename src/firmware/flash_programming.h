#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "converter/converter_bus.h"
#include "vocabulary/progress_sink.h"

namespace cv1::firmware {

// How programming ended before the read-back.
enum class FlashProgramming {
    Sent,             // every step was sent; only the read-back proves it
    ConverterSilent,  // nothing acknowledged the flash opening: nothing was erased
    EraseNeverEnded,  // a block stayed busy: nothing was programmed
    // The converter stopped acknowledging once its flash was open; nothing
    // more was sent after that was learnt.
    ConverterGoneErasing,      // during the erase
    ConverterGoneProgramming,  // while pages or chunks were sent, or the flash closed
    // The bridge went away; nothing more was sent after the bus learnt it.
    BridgeGoneOpening,      // before any erase was sent
    BridgeGoneErasing,      // during the erase
    BridgeGoneProgramming,  // while pages or chunks were sent, or the flash closed
};

// "DP Split": erases 0x000000..0x03FFFF block by block, polling the status
// until each erase has ended, then sends the image in 256-byte pages from
// offset 0 (the last page padded with 0xFF) and closes the flash again.
// Reports the share of pages sent. Ends early, with no page sent, when the
// converter did not acknowledge the flash opening, or (with the flash closed)
// when a block's status is still busy after its last poll; at once when the
// bridge went away; and once it learns that the converter stopped answering.
FlashProgramming ProgramSplitFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress);

// "DP Split": where the area erased beyond an image of `imageLength` bytes is
// sampled: the first and the last 32 bytes of what each 32 KiB block holds
// beyond the image (all of it where that is 64 bytes or less), in address
// order. The status poll has already waited out every erase that began; what
// is left is an erase that never took (lost, or sent while the flash was
// still busy), and its block keeps the old firmware, which fills a block from
// its start when it reaches into it at all. The last bytes catch data kept
// at a block's end.
std::vector<std::uint32_t> SplitBlankSampleAddresses(std::size_t imageLength);

// "DP Split": whether every sample beyond the image reads 0xFF (erased), all
// read under one opening of the flash. False without an answering bridge.
bool SplitAreaBeyondImageBlank(ConverterBus& bus, std::size_t imageLength);

// "DP Emulator": erases the two 32 KiB blocks of the 64 KiB image, each
// given its fixed wait, then programs it in 32-byte chunks at their
// addresses. Reports the share of chunks sent; ends at once when the bridge
// went away, erases nothing when the converter did not acknowledge the flash
// opening, and programs nothing when the status read after an erase's wait
// shows the flash still busy (a flash that ignores the next erase meanwhile).
FlashProgramming ProgramEmulatorFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress);

// Reads the image's length of flash from address 0 and compares: true when
// every byte matches. Without an answering bridge nothing can match.
bool VerifyFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress);

}  // namespace cv1::firmware
