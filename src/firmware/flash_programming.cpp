#include "firmware/flash_programming.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "converter/register_map.h"
#include "firmware/firmware_images.h"

namespace cv1::firmware {

namespace {

using Pairs = std::initializer_list<std::pair<std::uint8_t, std::uint8_t>>;

constexpr std::uint32_t SplitBlockCount = 8;
constexpr std::uint32_t BlockSize = 0x8000;
constexpr std::size_t PageSize = 256;
constexpr std::size_t ChunkSize = 32;
constexpr std::uint32_t EraseSettleMs = 100;
constexpr std::uint32_t StatusPollMs = 50;
constexpr int StatusPollLimit = 51;
constexpr std::uint32_t ChecksumRunMs = 100;
constexpr std::uint32_t AddressSettleMs = 3;
constexpr std::uint32_t EmulatorEraseMs = 500;
constexpr std::uint8_t StatusBusy = 0x01;
constexpr std::uint32_t BlankSampleSize = 32;  // one read chunk

void writeAll(ConverterBus& bus, Pairs pairs) {
    for (const auto& [reg, value] : pairs) bus.WriteRegister(reg, value);
}

// Percent of `done` out of `total`, rounded up.
std::int32_t shareDone(std::uint64_t done, std::uint64_t total) {
    return static_cast<std::int32_t>((done * 100 + total - 1) / total);
}

void FlashPreamble(ConverterBus& bus) { bus.WriteRegisterPairs(FlashOpenTable); }

// Whether the converter acknowledged every write since `unansweredBefore`.
// A bridge that combines writes learns it only once it has sent them, and an
// erase sent to a converter that is absent or held in reset would otherwise
// count as done until the read-back.
bool FlashOpenAcknowledged(ConverterBus& bus, std::uint64_t unansweredBefore) {
    return bus.sendQueued() == unansweredBefore;
}

// The same while pages or chunks go out, without sending what a combining
// bridge holds: it learns of a silent converter at its next batch, so the
// loop stops within one batch of the cut instead of after every page.
bool StillAnswering(const ConverterBus& bus, std::uint64_t unansweredBefore) {
    return bus.unansweredTransfers() == unansweredBefore;
}

std::uint8_t ReadFlashStatus(ConverterBus& bus) {
    writeAll(bus, {{0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5E, 0x40}, {0x56, 0x05}, {0x55, 0x25},
                   {0x55, 0x01}, {0x58, 0x21}});
    return bus.WriteThenReadByte(Reg::FlashReadPort, 0x01);
}

void EraseBlock(ConverterBus& bus, std::uint32_t address) {
    writeAll(bus, {{0xFF, 0xE0},
                   {0xEE, 0x01},
                   {0x5A, 0x04},
                   {0x5A, 0x00},
                   {0x5B, static_cast<std::uint8_t>(address >> 16)},
                   {0x5C, static_cast<std::uint8_t>(address >> 8)},
                   {0x5D, static_cast<std::uint8_t>(address)},
                   {0x5A, 0x01},
                   {0x5A, 0x00}});
}

// Erase, then wait until the status clears or the poll limit is reached.
// True when it cleared: the erase has ended. The verify cannot stand in for
// this, as it reads back only the image's length of the erased area, and a
// flash still busy ignores the next block's erase.
bool EraseAndWait(ConverterBus& bus, std::uint32_t address) {
    EraseBlock(bus, address);
    bus.clock().sleepMs(EraseSettleMs);
    std::uint8_t status = ReadFlashStatus(bus);
    for (int polls = 0; (status & StatusBusy) != 0 && polls < StatusPollLimit && !bus.bridgeWentAway(); ++polls) {
        bus.clock().sleepMs(StatusPollMs);
        status = ReadFlashStatus(bus);
    }
    return (status & StatusBusy) == 0;
}

void ProgramPage(ConverterBus& bus, std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, PageSize> page;
    page.fill(0xFF);
    std::copy(bytes.begin(), bytes.end(), page.begin());
    writeAll(bus, {{0xFF, 0xE0}, {0x55, 0x80}, {0x5E, 0xC0}, {0x58, 0x21}});
    bus.WriteDataPort(page);
    writeAll(bus, {{0x5A, 0x04}, {0x5A, 0x00}, {0x5A, 0x30}, {0x5A, 0x00}});
}

void FlashStop(ConverterBus& bus) { writeAll(bus, {{0xFF, 0xE0}, {0x5A, 0x08}, {0x5A, 0x00}}); }

void ChecksumHead(ConverterBus& bus) {
    writeAll(bus, {{0xFF, 0xE0}, {0xEE, 0x01}, {0x68, 0x00}, {0x69, 0x00}, {0x6A, 0x00}, {0x65, 0x00}, {0x66, 0xFF},
                   {0x67, 0xFF}, {0x6B, 0x00}, {0x6C, 0x00}, {0x60, 0x01}});
    bus.clock().sleepMs(ChecksumRunMs);
    bus.WriteRegister(0x60, 0x00);
}

void AddressLastByte(ConverterBus& bus) {
    writeAll(bus, {{0xFF, 0xE0}, {0x5E, 0x5F}, {0x5A, 0x20}, {0x5A, 0x00}, {0x5B, 0x00}, {0x5C, 0xFF}, {0x5D, 0xFF},
                   {0x5A, 0x10}, {0x5A, 0x00}});
    bus.clock().sleepMs(AddressSettleMs);
}

void FlashClose(ConverterBus& bus) {
    writeAll(bus, {{0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5A, 0x04}, {0x5A, 0x00}});
}

}  // namespace

FlashProgramming ProgramSplitFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress) {
    auto lock = bus.exclusive();
    const std::size_t length = image.size();
    const std::size_t pages = (length + PageSize - 1) / PageSize;

    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    FlashPreamble(bus);
    if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneOpening;
    if (!FlashOpenAcknowledged(bus, unansweredBefore)) return FlashProgramming::ConverterSilent;
    for (std::uint32_t block = 0; block < SplitBlockCount; ++block) {
        const bool ended = EraseAndWait(bus, block * BlockSize);
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneErasing;
        // A status that was never read looks like an erase that ended.
        if (!FlashOpenAcknowledged(bus, unansweredBefore)) return FlashProgramming::ConverterGoneErasing;
        if (!ended) {
            // Nothing is programmed over an erase that has not ended; the
            // flash is closed as at the end of the procedure.
            FlashStop(bus);
            FlashClose(bus);
            FlashStop(bus);
            return FlashProgramming::EraseNeverEnded;
        }
    }
    for (std::size_t i = 0; i < pages; ++i) {
        const std::size_t offset = i * PageSize;
        ProgramPage(bus, image.subspan(offset, std::min(PageSize, length - offset)));
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneProgramming;
        if (!StillAnswering(bus, unansweredBefore)) return FlashProgramming::ConverterGoneProgramming;
        progress.reportProgress(shareDone(i, pages));
    }
    FlashStop(bus);
    writeAll(bus, {{0xFF, 0xE0}, {0x55, 0x00}});
    ChecksumHead(bus);
    bus.WriteRegister(0xFF, 0xE0);
    bus.WriteThenReadByte(0x23, 0x01);  // the converter's checksum; nothing to compare it with
    FlashStop(bus);
    FlashPreamble(bus);
    AddressLastByte(bus);
    writeAll(bus, {{0xFF, 0xE0}, {0x58, 0x21}});
    bus.WriteThenReadByte(Reg::FlashReadPort, 0x01);
    FlashStop(bus);
    FlashClose(bus);
    FlashStop(bus);
    if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneProgramming;
    return FlashOpenAcknowledged(bus, unansweredBefore) ? FlashProgramming::Sent
                                                        : FlashProgramming::ConverterGoneProgramming;
}

FlashProgramming ProgramEmulatorFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress) {
    if (image.size() != EmulatorImageSize) throw std::invalid_argument("a DP Emulator image holds 65536 bytes");
    if (!bus.bridgePresent()) return FlashProgramming::Sent;
    auto lock = bus.exclusive();
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    bus.WriteRegisterPairs(FlashOpenTable);
    if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneOpening;
    if (!FlashOpenAcknowledged(bus, unansweredBefore)) return FlashProgramming::ConverterSilent;
    for (std::uint32_t block : {0x0000u, 0x8000u}) {
        auto erase = FlashEraseTable;
        erase[11] = static_cast<std::uint8_t>(block >> 8);
        bus.WriteRegisterPairs(erase);
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneErasing;
        bus.clock().sleepMs(EmulatorEraseMs);
        // The wait is fixed; the status says whether it was long enough. A
        // flash still busy ignores the next erase and every chunk, which
        // would show only as a read-back that differs.
        const std::uint8_t status = ReadFlashStatus(bus);
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneErasing;
        if (!FlashOpenAcknowledged(bus, unansweredBefore)) return FlashProgramming::ConverterGoneErasing;
        if ((status & StatusBusy) != 0) return FlashProgramming::EraseNeverEnded;
    }
    bus.WriteRegisterPairs(FlashModeTable);
    for (std::size_t offset = 0; offset < image.size(); offset += ChunkSize) {
        bus.WriteRegisterPairs(ChunkPrepareTable);
        bus.WriteDataPort(image.subspan(offset, ChunkSize));
        bus.WriteRegisterPairs(withFlashAddress(ChunkCommitTable, 0, static_cast<std::uint32_t>(offset)));
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneProgramming;
        if (!StillAnswering(bus, unansweredBefore)) return FlashProgramming::ConverterGoneProgramming;
        progress.reportProgress(shareDone(offset, image.size()));
    }
    return FlashOpenAcknowledged(bus, unansweredBefore) ? FlashProgramming::Sent
                                                        : FlashProgramming::ConverterGoneProgramming;
}

bool VerifyFlash(ConverterBus& bus, std::span<const std::uint8_t> image, ProgressSink& progress) {
    if (!bus.bridgePresent() || image.empty()) return false;
    // Every byte starts as the opposite of what it should read, so a chunk
    // that never arrived (the bridge went away, the converter kept silent)
    // cannot pass for flash that matches.
    std::vector<std::uint8_t> readBack(image.size());
    std::transform(image.begin(), image.end(), readBack.begin(), [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
    bus.ReadFlashBlock(0, readBack, progress);
    return std::equal(image.begin(), image.end(), readBack.begin());
}

std::vector<std::uint32_t> SplitBlankSampleAddresses(std::size_t imageLength) {
    std::vector<std::uint32_t> addresses;
    for (std::uint32_t block = 0; block < SplitBlockCount; ++block) {
        const std::uint32_t end = (block + 1) * BlockSize;
        const std::uint32_t start = static_cast<std::uint32_t>(std::max<std::size_t>(block * BlockSize, imageLength));
        if (start >= end) continue;
        addresses.push_back(start);
        if (end - start > BlankSampleSize) addresses.push_back(std::max(start + BlankSampleSize, end - BlankSampleSize));
    }
    return addresses;
}

bool SplitAreaBeyondImageBlank(ConverterBus& bus, std::size_t imageLength) {
    if (!bus.bridgePresent()) return false;
    const std::vector<std::uint32_t> addresses = SplitBlankSampleAddresses(imageLength);
    // Every sample starts as 0x00, so a piece that never arrived cannot pass
    // for erased flash.
    std::vector<std::uint8_t> samples(addresses.size() * BlankSampleSize, 0x00);
    std::vector<ConverterBus::FlashPiece> pieces;
    std::size_t used = 0;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::uint32_t blockEnd = (addresses[i] / BlockSize + 1) * BlockSize;
        const std::size_t size = std::min<std::size_t>(BlankSampleSize, blockEnd - addresses[i]);
        pieces.push_back({addresses[i], std::span(samples).subspan(used, size)});
        used += size;
    }
    bus.ReadFlashPieces(pieces);
    return std::all_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(used),
                       [](std::uint8_t b) { return b == 0xFF; });
}

}  // namespace cv1::firmware
