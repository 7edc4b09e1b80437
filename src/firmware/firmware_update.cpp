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
    if (model == Model::Split)
        ProgramSplitFlash(bus, image, report);
    else
        ProgramEmulatorFlash(bus, image, report);

    // Both models are read back: a flash that stayed busy or a bridge that
    // went away must not end as a completed update.
    report.setCaption(VerifyingCaption);
    report.reportProgress(0);
    const std::int32_t end = VerifyFlash(bus, image, report) ? UpdateEnd::Verified : UpdateEnd::Failed;
    report.reportProgress(end);
    return end;
}

}  // namespace cv1::firmware
