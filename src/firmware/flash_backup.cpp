#include "firmware/flash_backup.h"

#include <vector>

namespace cv1::firmware {

DeviceResult ReadFlashBackup(ConverterBus& bus, std::optional<std::uint32_t> length, ProgressSink& progress) {
    auto lock = bus.exclusive();
    const Model model = bus.cells().ModelFlag.load();
    std::vector<std::uint8_t> bytes(length.value_or(model == Model::Split ? SplitFlashLength : EmulatorFlashLength));
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    bus.ReadFlashBlock(0, bytes, progress);
    lock.unlock();
    if (bus.cells().DeviceNotifyState.load() != DeviceEvent::Arrived || !bus.bridgePresent())
        return DeviceResult::failure(BackupBridgeGoneText);
    if (!bus.answeredSince(unansweredBefore)) return DeviceResult::failure(BackupUnansweredText);
    return DeviceResult::success(std::move(bytes));
}

}  // namespace cv1::firmware
