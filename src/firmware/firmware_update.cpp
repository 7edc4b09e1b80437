#include "firmware/firmware_update.h"

#include "firmware/flash_programming.h"

namespace cv1::firmware {

namespace {

DeviceResult Failed(UpdateReport& report, const std::string& text) {
    report.reportEnd(UpdateEnd::Failed);
    return DeviceResult::failure(text);
}

}  // namespace

std::optional<std::string> UpdateRefusal(DeviceEvent deviceNotifyState, std::uint32_t fileSize) {
    if (deviceNotifyState != DeviceEvent::Arrived) return NotConnectedText;
    if (fileSize <= MinimumFileSize) return FileErrorText;
    return std::nullopt;
}

DeviceResult RunFirmwareUpdate(ConverterBus& bus, Model model, const FirmwareImage& image, UpdateReport& report,
                               std::stop_token stop) {
    auto lock = bus.exclusive();
    if (stop.stop_requested()) {
        report.reportEnd(UpdateEnd::Failed);
        return DeviceResult::stopped(UpdateStoppedText);
    }
    report.setCaption(ProgrammingCaption);
    const FlashProgramming programmed =
        model == Model::Split ? ProgramSplitFlash(bus, image, report) : ProgramEmulatorFlash(bus, image, report);
    if (programmed == FlashProgramming::ConverterSilent) return Failed(report, ConverterSilentText);
    // An erase that never ended: nothing was programmed.
    if (programmed == FlashProgramming::EraseNeverEnded) return Failed(report, FailedText);

    // Both models are read back: a flash that stayed busy or a bridge that
    // went away must not end as a completed update. "DP Split" erases more
    // than its image; old firmware left there would survive the read-back,
    // so that area is proven erased too.
    report.setCaption(VerifyingCaption);
    report.reportProgress(0);
    bool good = VerifyFlash(bus, image, report);
    if (good && model == Model::Split) good = SplitAreaBeyondImageBlank(bus, image.size());
    if (!good) return Failed(report, FailedText);
    report.reportEnd(UpdateEnd::Verified);
    return DeviceResult::success();
}

}  // namespace cv1::firmware
