#include "firmware/firmware_update.h"

#include <optional>
#include <string>

#include "bridge/firmware_version.h"
#include "firmware/flash_programming.h"

namespace cv1::firmware {

namespace {

DeviceResult Failed(UpdateReport& report, const std::string& text) {
    report.reportEnd(UpdateEnd::Failed);
    return DeviceResult::failure(text);
}

// Passes the update's reports on and keeps the share last shown, so that a
// reason can say how far its phase had come.
class ShareKept final : public UpdateReport {
public:
    explicit ShareKept(UpdateReport& to) : to_(to) {}
    void reportProgress(std::int32_t percent) override {
        if (percent >= 0 && percent <= ProgressMark::Full) last_ = percent;
        to_.reportProgress(percent);
    }
    void setCaption(const std::string& caption) override {
        last_ = 0;
        to_.setCaption(caption);
    }
    std::int32_t last() const { return last_; }

private:
    UpdateReport& to_;
    std::int32_t last_ = 0;
};

std::optional<UpdateStage> StageOfGoneBridge(FlashProgramming programmed) {
    switch (programmed) {
        case FlashProgramming::BridgeGoneOpening: return UpdateStage::Opening;
        case FlashProgramming::BridgeGoneErasing: return UpdateStage::Erasing;
        case FlashProgramming::BridgeGoneProgramming: return UpdateStage::Programming;
        default: return std::nullopt;
    }
}

// A converter that ran no firmware goes on in its boot loader after the
// update; only a restart starts the new firmware. It is reset, read again,
// and the next connection round shows what it runs now. Firmware that does
// not start although it was verified is no firmware for this converter.
DeviceResult StartNewFirmware(ConverterBus& bus, Model model, UpdateReport& report) {
    StateCells& cells = bus.cells();
    const bool pulsed = bus.ResetPulse(model);
    if (bus.bridgeWentAway()) return Failed(report, BridgeWentAwayText(UpdateStage::Restarting, 0));
    if (!pulsed) return Failed(report, FirmwareNotRestartedText);
    const ConverterReading reading = ReadConverter(bus, BaseCaptionText);
    if (bus.bridgeWentAway()) return Failed(report, BridgeWentAwayText(UpdateStage::Restarting, 0));
    cells.Found.store(reading.found);
    cells.ConverterRestarted.store(true);
    if (reading.found != ConverterFound::Firmware) return Failed(report, FirmwareDoesNotStartText);
    return DeviceResult::success();
}

}  // namespace

std::string BridgeWentAwayText(UpdateStage stage, std::int32_t percent) {
    const std::string again = " Plug the bridge in again and update the converter again.";
    const std::string share = std::to_string(percent) + " %";
    switch (stage) {
        case UpdateStage::Opening:
            return "The bridge went away while the converter's flash was being opened; no erase was sent." + again;
        case UpdateStage::Erasing:
            return "The bridge went away while the converter's flash was being erased, so the converter may hold no "
                   "whole firmware." + again;
        case UpdateStage::Programming:
            return "The bridge went away during programming at " + share +
                   "; the converter holds an incomplete firmware." + again;
        case UpdateStage::Verifying:
            return "The bridge went away while the firmware was read back at " + share +
                   "; it was sent whole but not verified." + again;
        case UpdateStage::Restarting:
            return "The bridge went away after the firmware was written and verified, before the converter was "
                   "restarted. Plug the bridge in again; should it show \"No firmware\", power the converter off "
                   "and on.";
    }
    return {};
}

std::string UpdateFailedLine(const DeviceResult& result) {
    if (result.text.empty() || result.text == FailedText) return FailedText;
    return std::string(FailedText) + " " + result.text;
}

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
    if (!bus.bridgePresent()) return Failed(report, NoBridgeAnswersText);
    ShareKept shown(report);
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    shown.setCaption(ProgrammingCaption);
    const FlashProgramming programmed =
        model == Model::Split ? ProgramSplitFlash(bus, image, shown) : ProgramEmulatorFlash(bus, image, shown);
    if (const auto stage = StageOfGoneBridge(programmed)) return Failed(shown, BridgeWentAwayText(*stage, shown.last()));
    if (programmed == FlashProgramming::ConverterSilent) return Failed(shown, ConverterSilentText);
    if (programmed == FlashProgramming::EraseNeverEnded) return Failed(shown, EraseNeverEndedText);

    // Both models are read back: a flash that stayed busy or a converter that
    // stopped answering must not end as a completed update. "DP Split"
    // erases more than its image; old firmware left there would survive the
    // read-back, so that area is proven erased too.
    shown.setCaption(VerifyingCaption);
    shown.reportProgress(0);
    const bool matches = VerifyFlash(bus, image, shown);
    const bool blank = !matches || model != Model::Split || SplitAreaBeyondImageBlank(bus, image.size());
    if (bus.bridgeWentAway()) return Failed(shown, BridgeWentAwayText(UpdateStage::Verifying, shown.last()));
    if (!matches || !blank) {
        if (!bus.answeredSince(unansweredBefore)) return Failed(shown, ConverterStoppedAnsweringText);
        return Failed(shown, matches ? OldFirmwareLeftText : ReadBackDiffersText);
    }
    if (bus.cells().Found.load() == ConverterFound::NoFirmware) {
        DeviceResult started = StartNewFirmware(bus, model, shown);
        if (!started.succeeded()) return started;
    }
    shown.reportEnd(UpdateEnd::Verified);
    return DeviceResult::success();
}

}  // namespace cv1::firmware
