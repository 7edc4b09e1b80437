#include "firmware/firmware_update.h"

#include "firmware/flash_programming.h"

namespace cv1::firmware {

std::optional<std::string> UpdateRefusal(std::int32_t deviceNotifyState, std::uint32_t fileSize) {
    if (deviceNotifyState != DeviceEvent::Arrived) return NotConnectedText;
    if (fileSize <= MinimumFileSize) return FileErrorText;
    return std::nullopt;
}

std::int32_t RunFirmwareUpdate(ConverterBus& bus, Model model, const FirmwareImage& image, UpdateReport& report) {
    auto lock = bus.exclusive();
    report.setCaption(ProgrammingCaption);
    if (model == Model::Split) {
        if (!ProgramSplitFlash(bus, image, report)) {
            // An erase that never ended: nothing was programmed.
            report.reportProgress(UpdateEnd::Failed);
            return UpdateEnd::Failed;
        }
    } else {
        ProgramEmulatorFlash(bus, image, report);
    }

    // Both models are read back: a flash that stayed busy or a bridge that
    // went away must not end as a completed update. "DP Split" erases more
    // than its image; old firmware left there would survive the read-back,
    // so that area is proven erased too.
    report.setCaption(VerifyingCaption);
    report.reportProgress(0);
    bool good = VerifyFlash(bus, image, report);
    if (good && model == Model::Split) good = SplitAreaBeyondImageBlank(bus, image.size());
    const std::int32_t end = good ? UpdateEnd::Verified : UpdateEnd::Failed;
    report.reportProgress(end);
    return end;
}

}  // namespace cv1::firmware
