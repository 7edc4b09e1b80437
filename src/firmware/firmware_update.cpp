#include "firmware/firmware_update.h"

#include <optional>
#include <string>

#include "converter/firmware_version.h"
#include "firmware/flash_programming.h"
#include "firmware/phase_progress.h"

namespace cv1::firmware {

namespace {

std::optional<UpdateStage> StageOfGoneBridge(FlashProgramming programmed) {
    switch (programmed) {
        case FlashProgramming::BridgeGoneOpening: return UpdateStage::Opening;
        case FlashProgramming::BridgeGoneErasing: return UpdateStage::Erasing;
        case FlashProgramming::BridgeGoneProgramming: return UpdateStage::Programming;
        default: return std::nullopt;
    }
}

std::optional<UpdateStage> StageOfSilentConverter(FlashProgramming programmed) {
    switch (programmed) {
        case FlashProgramming::ConverterGoneErasing: return UpdateStage::Erasing;
        case FlashProgramming::ConverterGoneProgramming: return UpdateStage::Programming;
        default: return std::nullopt;
    }
}

// How long a converter restarted on new firmware is given to start it: its
// boot loader checks the whole image first, and until the firmware runs the
// version registers read 0. Read again every 100 ms, up to 1 s.
constexpr std::uint32_t FirmwareStartPollMs = 100;
constexpr int FirmwareStartPolls = 10;

// The firmware that ran during the update goes on until the converter
// restarts, and says nothing of the new image: only a converter restarted on
// it shows whether it starts it. It is reset and read again, and the next
// connection round shows what it runs now.
DeviceResult StartNewFirmware(ConverterBus& bus, Model model) {
    StateCells& cells = bus.cells();
    const bool pulsed = bus.ResetPulse(model);
    if (bus.bridgeWentAway()) return DeviceResult::failure(BridgeWentAwayText(UpdateStage::Restarting, 0));
    if (!pulsed) return DeviceResult::failure(FirmwareNotRestartedText);
    ConverterReading reading = ReadConverter(bus, BaseCaptionText);
    for (int polls = 0; reading.found != ConverterFound::Firmware && polls < FirmwareStartPolls && !bus.bridgeWentAway();
         ++polls) {
        bus.clock().sleepMs(FirmwareStartPollMs);
        reading = ReadConverter(bus, BaseCaptionText);
    }
    if (bus.bridgeWentAway()) return DeviceResult::failure(BridgeWentAwayText(UpdateStage::Restarting, 0));
    cells.Found.store(reading.found);
    switch (reading.found) {
        case ConverterFound::Firmware: break;
        case ConverterFound::NoFirmware:
            return DeviceResult::failure(FirmwareDoesNotStartText, NextStep::UpdateWithItsOwnFirmware);
        default: return DeviceResult::failure(ConverterStoppedAnsweringText(UpdateStage::Restarting, 0));
    }
    if (reading.version.model != model)
        return DeviceResult::failure(OtherModelStartedText(model, reading.version.model),
                                     {NextStep::UpdateWithReportedModelsFirmware, reading.version.model});
    // A failed update is followed by its front end asking again, once the
    // operator has read why it failed.
    cells.ConverterRestarted.store(true);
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

std::string ConverterStoppedAnsweringText(UpdateStage stage, std::int32_t percent) {
    const std::string again = " Check its power and its I2C cable, then update it again.";
    const std::string share = std::to_string(percent) + " %";
    switch (stage) {
        case UpdateStage::Opening: return ConverterSilentText;
        case UpdateStage::Erasing:
            return "The converter stopped answering while its flash was being erased, so it may hold no whole "
                   "firmware." + again;
        case UpdateStage::Programming:
            return "The converter stopped answering during programming at " + share +
                   "; it holds an incomplete firmware." + again;
        case UpdateStage::Verifying:
            return "The converter stopped answering while the firmware was read back; it was sent whole but not "
                   "verified." + again;
        case UpdateStage::Restarting:
            return "The converter stopped answering when it was restarted after the firmware was written and "
                   "verified, so nothing shows that it starts it." + again;
    }
    return {};
}

std::string OtherModelStartedText(Model programmed, Model reported) {
    return std::string("The firmware was written and verified, but the converter does not start this image as a ") +
           modelName(programmed) + ": restarted, it reports itself as a " + modelName(reported) + ".";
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

DeviceResult RunFirmwareUpdate(ConverterBus& bus, Model model, const FirmwareImage& image, ProgressDisplay& progress,
                               std::stop_token stop) {
    auto lock = bus.exclusive();
    if (stop.stop_requested()) return DeviceResult::stopped(UpdateStoppedText);
    if (!bus.bridgePresent()) return DeviceResult::failure(NoBridgeAnswersText, NextStep::ReplugBridgeThenUpdate);
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    // The erase comes first and reports nothing until it has ended: the phase
    // shows at 0 meanwhile.
    PhaseProgress programming(progress, ProgrammingCaption);
    programming.reportProgress(0);
    const ModelDescription& described = Describe(model);
    const FlashProgramming programmed = ProgramFlash(bus, described, image, programming);
    if (const auto stage = StageOfGoneBridge(programmed))
        return DeviceResult::failure(BridgeWentAwayText(*stage, programming.last()));
    if (const auto stage = StageOfSilentConverter(programmed))
        return DeviceResult::failure(ConverterStoppedAnsweringText(*stage, programming.last()));
    if (programmed == FlashProgramming::ConverterSilent) return DeviceResult::failure(ConverterSilentText);
    if (programmed == FlashProgramming::EraseNeverEnded)
        return DeviceResult::failure(described.eraseWait == EraseWait::PollStatus ? EraseNeverEndedText
                                                                                   : EmulatorEraseTooLongText);

    // Every image is read back: a flash that stayed busy or a converter that
    // stopped answering must not end as a completed update. Where the erase
    // clears more than the image, old firmware left there would survive the
    // read-back, so that area is proven erased too.
    PhaseProgress verifying(progress, VerifyingCaption);
    verifying.reportProgress(0);
    const bool matches = VerifyFlash(bus, image, verifying);
    const bool oldFirmwareLeft =
        matches && described.blankCheckBeyondImage && !AreaBeyondImageBlank(bus, described, image.size());
    if (bus.bridgeWentAway())
        return DeviceResult::failure(BridgeWentAwayText(UpdateStage::Verifying, verifying.last()));
    if (!matches || oldFirmwareLeft) {
        if (!bus.answeredSince(unansweredBefore))
            return DeviceResult::failure(ConverterStoppedAnsweringText(UpdateStage::Verifying, verifying.last()));
        return DeviceResult::failure(oldFirmwareLeft ? OldFirmwareLeftText : ReadBackDiffersText);
    }
    return StartNewFirmware(bus, model);
}

}  // namespace cv1::firmware
