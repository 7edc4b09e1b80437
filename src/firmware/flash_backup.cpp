#include "firmware/flash_backup.h"

#include <vector>

namespace cv1::firmware {

DeviceResult ReadFlashBackup(ConverterBus& bus, std::optional<std::uint32_t> length, ProgressSink& progress) {
    auto lock = bus.exclusive();
    // Where no firmware tells the model, the larger of the two areas.
    const bool split = bus.cells().ModelFlag.load() == Model::Split ||
                       bus.cells().Found.load() != ConverterFound::Firmware;
    std::vector<std::uint8_t> bytes(length.value_or(split ? SplitFlashLength : EmulatorFlashLength));
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    bus.ReadFlashBlock(0, bytes, progress);
    lock.unlock();
    if (bus.cells().DeviceNotifyState.load() != DeviceEvent::Arrived || !bus.bridgePresent())
        return DeviceResult::failure(BackupBridgeGoneText);
    if (!bus.answeredSince(unansweredBefore)) return DeviceResult::failure(BackupUnansweredText);
    return DeviceResult::success(std::move(bytes));
}

}  // namespace cv1::firmware
