#include "firmware/flash_backup.h"

#include <algorithm>
#include <span>
#include <vector>

#include "converter/flash_controller.h"
#include "converter/model_description.h"

namespace cv1::firmware {

namespace {
// One chunk of a flash read.
constexpr std::size_t ProbeBytes = FlashController::ReadChunkBytes;
}  // namespace

DeviceResult ReadFlashBackup(ConverterBus& bus, std::optional<std::uint32_t> length, ProgressSink& progress) {
    auto lock = bus.exclusive();
    // Where no firmware tells the model, the largest flash of any model.
    const std::uint32_t wholeFlash = bus.cells().Found.load() == ConverterFound::Firmware
                                         ? Describe(bus.cells().ModelFlag.load()).flashBytes
                                         : LargestOfAnyModel(&ModelDescription::flashBytes);
    std::vector<std::uint8_t> bytes(length.value_or(wholeFlash));
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    // The first piece tells whether the converter takes part at all: one that
    // acknowledges nothing is told so after it, not after every chunk of its
    // flash (minutes on hardware).
    const std::size_t probe = std::min(bytes.size(), ProbeBytes);
    NoProgress probing;
    FlashController flash(bus);
    flash.readBlock(0, std::span(bytes).first(probe), probing);
    if (bus.answeredSince(unansweredBefore))
        flash.readBlock(static_cast<std::uint32_t>(probe), std::span(bytes).subspan(probe), progress);
    lock.unlock();
    if (bus.cells().DeviceNotifyState.load() != DeviceEvent::Arrived || !bus.bridgePresent())
        return DeviceResult::failure(BackupBridgeGoneText);
    if (!bus.answeredSince(unansweredBefore)) return DeviceResult::failure(BackupUnansweredText);
    return DeviceResult::success(std::move(bytes));
}

}  // namespace cv1::firmware
