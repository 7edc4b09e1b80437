#include "firmware/firmware_update.h"

#include "bridge/firmware_version.h"
#include "firmware/flash_programming.h"

namespace cv1::firmware {

namespace {

DeviceResult Failed(UpdateReport& report, const std::string& text) {
    report.reportEnd(UpdateEnd::Failed);
    return DeviceResult::failure(text);
}

// A converter that ran no firmware goes on in its boot loader after the
// update; only a restart starts the new firmware. It is reset, read again,
// and the next connection round shows what it runs now. Firmware that does
// not start although it was verified is no firmware for this converter.
DeviceResult StartNewFirmware(ConverterBus& bus, Model model, UpdateReport& report) {
    StateCells& cells = bus.cells();
    if (!bus.ResetPulse(model)) return Failed(report, FirmwareNotRestartedText);
    const ConverterReading reading = ReadConverter(bus, BaseCaptionText);
    cells.Found.store(reading.found);
    cells.ConverterRestarted.store(true);
    if (reading.found != ConverterFound::Firmware) return Failed(report, FirmwareDoesNotStartText);
    return DeviceResult::success();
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
    if (bus.cells().Found.load() == ConverterFound::NoFirmware) {
        DeviceResult started = StartNewFirmware(bus, model, report);
        if (!started.succeeded()) return started;
    }
    report.reportEnd(UpdateEnd::Verified);
    return DeviceResult::success();
}

}  // namespace cv1::firmware
