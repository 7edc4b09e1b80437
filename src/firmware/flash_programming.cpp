#include "firmware/flash_programming.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "converter/flash_controller.h"

namespace cv1::firmware {

namespace {

// A block that polls its status is read again this often, this many times.
constexpr std::uint32_t StatusPollMs = 50;
constexpr int StatusPollLimit = 51;
constexpr std::uint32_t BlankSampleSize = FlashController::ReadChunkBytes;

// Percent of `done` out of `total`, rounded up.
std::int32_t shareDone(std::uint64_t done, std::uint64_t total) {
    return static_cast<std::int32_t>((done * 100 + total - 1) / total);
}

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

// Waits out the erase just sent, as the model says, and returns whether its
// status shows it ended. The verify cannot stand in for this, as it reads
// back only the image's length of the erased area, and a flash still busy
// ignores the next block's erase and every unit.
bool EraseEnded(ConverterBus& bus, FlashController& flash, const ModelDescription& model) {
    bus.clock().sleepMs(model.eraseWaitMs);
    std::uint8_t status = flash.readStatus();
    const int pollLimit = model.eraseWait == EraseWait::PollStatus ? StatusPollLimit : 0;
    for (int polls = 0; (status & FlashController::StatusBusy) != 0 && polls < pollLimit && !bus.bridgeWentAway();
         ++polls) {
        bus.clock().sleepMs(StatusPollMs);
        status = flash.readStatus();
    }
    return (status & FlashController::StatusBusy) == 0;
}

// The flash back to the firmware, between two stops.
void StopAndHandBack(FlashController& flash) {
    flash.stop();
    flash.handBack();
    flash.stop();
}

// The closing after the last unit. The converter's checksum and the byte
// read after it have nothing to be compared with; the read-back proves the
// image.
void CloseAfterProgramming(FlashController& flash, const ModelDescription& model) {
    if (model.closing == FlashClosing::LeftOpen) return;
    flash.stop();
    flash.endPageProgramming();
    flash.runChecksum();
    flash.readChecksum();
    flash.stop();
    flash.open();
    flash.readByteAt(FlashController::ChecksumRangeEnd);
    StopAndHandBack(flash);
}

}  // namespace

FlashProgramming ProgramFlash(ConverterBus& bus, const ModelDescription& model, std::span<const std::uint8_t> image,
                              ProgressSink& progress) {
    if (image.size() > model.erasedBytes()) throw std::invalid_argument("the image is larger than the erased area");
    const std::size_t unitBytes = model.programmingUnitBytes;
    if (unitBytes == 0 || unitBytes > FlashController::PageBytes)
        throw std::invalid_argument("a programming unit holds 1 to 256 bytes");
    if (!bus.bridgePresent()) return FlashProgramming::Sent;
    auto lock = bus.exclusive();
    FlashController flash(bus);
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();

    flash.open();
    if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneOpening;
    if (!FlashOpenAcknowledged(bus, unansweredBefore)) return FlashProgramming::ConverterSilent;
    for (std::uint32_t block = 0; block < model.eraseBlocks; ++block) {
        flash.selectMainBank();
        flash.grantHostAccess();
        flash.eraseBlockAt(block * model.eraseBlockBytes);
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneErasing;
        const bool ended = EraseEnded(bus, flash, model);
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneErasing;
        // A status that was never read looks like an erase that ended.
        if (!FlashOpenAcknowledged(bus, unansweredBefore)) return FlashProgramming::ConverterGoneErasing;
        if (!ended) {
            // Nothing is programmed over an erase that has not ended.
            if (model.closing != FlashClosing::LeftOpen) StopAndHandBack(flash);
            return FlashProgramming::EraseNeverEnded;
        }
    }

    const bool atAddress = model.programmingUnit == ProgrammingUnit::ChunkAtAddress;
    if (atAddress) flash.hostMode();
    const std::size_t units = (image.size() + unitBytes - 1) / unitBytes;
    std::array<std::uint8_t, FlashController::PageBytes> padded;
    for (std::size_t i = 0; i < units; ++i) {
        const std::size_t offset = i * unitBytes;
        std::span<const std::uint8_t> bytes = image.subspan(offset, std::min(unitBytes, image.size() - offset));
        if (atAddress) {
            if (bytes.size() < unitBytes) {
                padded.fill(0xFF);
                std::copy(bytes.begin(), bytes.end(), padded.begin());
                bytes = std::span(padded).first(unitBytes);
            }
            flash.programChunkAt(static_cast<std::uint32_t>(offset), bytes);
        } else {
            flash.programPage(bytes);
        }
        if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneProgramming;
        if (!StillAnswering(bus, unansweredBefore)) return FlashProgramming::ConverterGoneProgramming;
        progress.reportProgress(shareDone(i, units));
    }
    CloseAfterProgramming(flash, model);
    if (bus.bridgeWentAway()) return FlashProgramming::BridgeGoneProgramming;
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
    FlashController(bus).readBlock(0, readBack, progress);
    return std::equal(image.begin(), image.end(), readBack.begin());
}

std::vector<std::uint32_t> BlankSampleAddresses(const ModelDescription& model, std::size_t imageLength) {
    std::vector<std::uint32_t> addresses;
    for (std::uint32_t block = 0; block < model.eraseBlocks; ++block) {
        const std::uint32_t end = (block + 1) * model.eraseBlockBytes;
        const auto start = static_cast<std::uint32_t>(std::max<std::size_t>(block * model.eraseBlockBytes, imageLength));
        if (start >= end) continue;
        addresses.push_back(start);
        if (end - start > BlankSampleSize) addresses.push_back(std::max(start + BlankSampleSize, end - BlankSampleSize));
    }
    return addresses;
}

bool AreaBeyondImageBlank(ConverterBus& bus, const ModelDescription& model, std::size_t imageLength) {
    if (!bus.bridgePresent()) return false;
    const std::vector<std::uint32_t> addresses = BlankSampleAddresses(model, imageLength);
    // Every sample starts as 0x00, so a piece that never arrived cannot pass
    // for erased flash.
    std::vector<std::uint8_t> samples(addresses.size() * BlankSampleSize, 0x00);
    std::vector<FlashController::Piece> pieces;
    std::size_t used = 0;
    for (const std::uint32_t address : addresses) {
        const std::uint32_t blockEnd = (address / model.eraseBlockBytes + 1) * model.eraseBlockBytes;
        const std::size_t size = std::min<std::size_t>(BlankSampleSize, blockEnd - address);
        pieces.push_back({address, std::span(samples).subspan(used, size)});
        used += size;
    }
    FlashController(bus).readPieces(pieces);
    return std::all_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(used),
                       [](std::uint8_t b) { return b == 0xFF; });
}

}  // namespace cv1::firmware
