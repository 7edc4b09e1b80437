#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "vocabulary/model.h"

namespace cv1 {

// How the host learns that a block erase has ended.
enum class EraseWait : std::uint8_t {
    PollStatus,       // a short settle, then the flash status until it clears
    FixedThenStatus,  // a fixed wait, then one status read that must show it ended
};

// How the image is sent once the erase has ended.
enum class ProgrammingUnit : std::uint8_t {
    SequentialPage,  // 256-byte pages through the data port, the controller keeps the address
    ChunkAtAddress,  // 32-byte chunks, each committed at its own address
};

// What the host sends once the image is in the flash, and after an erase
// that did not end.
enum class FlashClosing : std::uint8_t {
    LeftOpen,              // nothing: the flash stays as the last step left it
    ChecksumThenHandBack,  // the checksum engine and the last byte it sums are read, then the flash goes
                           // back to the firmware (after an erase that did not end, only the latter)
};

// How an EDID reaches the converter's store, and how the monitor's EDID is
// read from it.
enum class EdidProtocol : std::uint8_t {
    FlashArea,      // the host programs the EDID area and reads the sink window
    FirmwareWindow, // the firmware's EDID command window does both
};

// How the EDID the host generates from a chosen mode describes its timing.
// The mode is one output's; the converter's input is one timing.
struct EdidTimingRecipe {
    // The outputs the input carries side by side: the timing is that many
    // times the mode's width, and wherever its horizontal blanking follows
    // the "Down" choice, that many times one output's blanking.
    std::int64_t sideBySideOutputs;
    // The detailed timing's horizontal front porch and sync, in pixels (for
    // two outputs side by side, one output's 48 and 32 twice over).
    std::int64_t detailedHFront;
    std::int64_t detailedHSync;
    // The DisplayID timing's stored fields (DisplayID reads each as value + 1).
    // Its horizontal blanking: a fixed field, or none for the detailed
    // timing's blanking of the same mode and "Down" choice.
    std::optional<std::int64_t> displayIdHBlank;
    // Lines added to the vertical blanking field (61, or 122 above 3840 lines).
    std::int64_t displayIdExtraVBlank;
    std::int64_t displayIdHFront;  // bit 15 set: positive horizontal sync
    std::int64_t displayIdHSync;
    // The pixel clock counts the active size, the stored blanking fields and
    // this many more pixels and lines.
    std::int64_t displayIdClockExtra;
};

// What the firmware file becomes before it is programmed.
enum class FirmwareImageForm : std::uint8_t {
    PlacedByAddress,  // each record's data at its address over erased bytes, as long as the data reaches
    PackedWithCrc,    // the records' data in file order, filling the flash, a CRC-8 in its last byte
};

// What one model of converter is, as far as the host's protocol goes. The
// operations ask this instead of asking which model they talk to.
struct ModelDescription {
    Model model;
    // Flash the firmware image goes into, from address 0; a backup reads all of it.
    std::uint32_t flashBytes;
    // What a firmware file is made into for that flash.
    FirmwareImageForm firmwareImage;
    // The erase before programming: `eraseBlocks` blocks of `eraseBlockBytes`
    // from address 0, each waited for as `eraseWait` says.
    std::uint32_t eraseBlockBytes;
    std::uint32_t eraseBlocks;
    EraseWait eraseWait;
    std::uint32_t eraseWaitMs;
    ProgrammingUnit programmingUnit;
    std::size_t programmingUnitBytes;
    // What the host sends after the last page or chunk.
    FlashClosing closing;
    // Whether the flash beyond the image is sampled after the verify: an
    // image shorter than the erased area leaves old firmware there where an
    // erase did not take.
    bool blankCheckBeyondImage;
    // The EDID the converter presents: where its flash keeps it and how many
    // bytes that area holds.
    std::uint32_t edidAddress;
    std::size_t edidAreaBytes;
    EdidProtocol edidProtocol;
    EdidTimingRecipe edidTiming;
    // The outputs a monitor can be on; a study reads the EDID of the one
    // chosen, a converter with a single output that one whatever is chosen.
    int monitorOutputs;
    // Whether the monitor's EDID can be read only after a preparation that a
    // reset undoes, and whether the converter takes up its work after an EDID
    // export only through a reset.
    bool studyPreparedAfterReset;
    bool resetAfterExport;

    // The area the erase clears from address 0; an image must fit in it.
    constexpr std::uint32_t erasedBytes() const { return eraseBlocks * eraseBlockBytes; }
};

inline constexpr ModelDescription SplitDescription{
    .model = Model::Split,
    .flashBytes = 0x40000,
    .firmwareImage = FirmwareImageForm::PlacedByAddress,
    .eraseBlockBytes = 0x8000,
    .eraseBlocks = 8,
    .eraseWait = EraseWait::PollStatus,
    .eraseWaitMs = 100,
    .programmingUnit = ProgrammingUnit::SequentialPage,
    .programmingUnitBytes = 256,
    .closing = FlashClosing::ChecksumThenHandBack,
    .blankCheckBeyondImage = true,
    .edidAddress = 0x3FC00,
    .edidAreaBytes = 256,
    .edidProtocol = EdidProtocol::FlashArea,
    .edidTiming = {.sideBySideOutputs = 2,
                   .detailedHFront = 96,
                   .detailedHSync = 64,
                   .displayIdHBlank = std::nullopt,
                   .displayIdExtraVBlank = 28,
                   .displayIdHFront = 0x80BC,
                   .displayIdHSync = 0x007C,
                   .displayIdClockExtra = 2},
    .monitorOutputs = 2,
    .studyPreparedAfterReset = true,
    .resetAfterExport = true,
};

inline constexpr ModelDescription EmulatorDescription{
    .model = Model::Emulator,
    .flashBytes = 0x10000,
    .firmwareImage = FirmwareImageForm::PackedWithCrc,
    .eraseBlockBytes = 0x8000,
    .eraseBlocks = 2,
    .eraseWait = EraseWait::FixedThenStatus,
    .eraseWaitMs = 500,
    .programmingUnit = ProgrammingUnit::ChunkAtAddress,
    .programmingUnitBytes = 32,
    .closing = FlashClosing::LeftOpen,
    .blankCheckBeyondImage = false,
    .edidAddress = 0x70000,
    .edidAreaBytes = 512,
    .edidProtocol = EdidProtocol::FirmwareWindow,
    .edidTiming = {.sideBySideOutputs = 1,
                   .detailedHFront = 48,
                   .detailedHSync = 32,
                   .displayIdHBlank = 159,
                   .displayIdExtraVBlank = 0,
                   .displayIdHFront = 0x802F,
                   .displayIdHSync = 0x001F,
                   .displayIdClockExtra = 1},
    .monitorOutputs = 1,
    .studyPreparedAfterReset = false,
    .resetAfterExport = false,
};

// The one description of `model`.
constexpr const ModelDescription& Describe(Model model) {
    return model == Model::Split ? SplitDescription : EmulatorDescription;
}

// The most any model has of `field` (a size), for work that must serve a
// converter whose model is not known.
template <typename Size>
constexpr Size LargestOfAnyModel(Size ModelDescription::*field) {
    Size largest{};
    for (const Model model : AllModels) largest = std::max(largest, Describe(model).*field);
    return largest;
}

}  // namespace cv1
