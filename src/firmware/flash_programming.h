#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "converter/converter_bus.h"
#include "converter/model_description.h"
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

// Programs `image` from address 0 as `model` describes: erases its blocks
// from address 0, waiting for each as its erase wait says, then sends the
// image in its programming unit (the last one padded with 0xFF) and closes
// the flash as it says. Reports the share of units sent. Ends early, with
// nothing programmed, when the converter did not acknowledge the flash
// opening or when a block's status still shows it busy after its wait (a
// flash still busy ignores the next erase and every unit); at once when the
// bridge went away; and once it learns that the converter stopped answering.
// Without a bridge nothing is sent. An image larger than the erased area is
// refused (std::invalid_argument).
FlashProgramming ProgramFlash(ConverterBus& bus, const ModelDescription& model, std::span<const std::uint8_t> image,
                              ProgressSink& progress);

// Where the area erased beyond an image of `imageLength` bytes is sampled:
// the first and the last 32 bytes of what each erase block holds beyond the
// image (all of it where that is 64 bytes or less), in address order. The
// status poll has already waited out every erase that began; what is left is
// an erase that never took (lost, or sent while the flash was still busy),
// and its block keeps the old firmware, which fills a block from its start
// when it reaches into it at all. The last bytes catch data kept at a
// block's end.
std::vector<std::uint32_t> BlankSampleAddresses(const ModelDescription& model, std::size_t imageLength);

// Whether every sample beyond the image reads 0xFF (erased), all read under
// one opening of the flash. False without an answering bridge.
bool AreaBeyondImageBlank(ConverterBus& bus, const ModelDescription& model, std::size_t imageLength);

// Reads the image's length of flash from address 0 and compares: true when
// every byte matches. Without an answering bridge nothing can match.
bool VerifyFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress);

}  // namespace cv1::firmware
