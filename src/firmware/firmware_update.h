#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "converter/converter_bus.h"
#include "firmware/firmware_images.h"
#include "operator/operator.h"
#include "vocabulary/device_result.h"

namespace cv1::firmware {

// The smallest firmware file worth sending is larger than this.
inline constexpr std::uint32_t MinimumFileSize = 51'200;

inline constexpr const char* NotConnectedText = "Upgrade failed, please check if the USB cable is properly connected!";
inline constexpr const char* FileErrorText = "File error!";
inline constexpr const char* ConfirmText = "Are you sure you want to update the firmware？";
inline constexpr const char* ConfirmTitle = "Update";
inline constexpr const char* CompletedText = "Upgrade completed.";
inline constexpr const char* FailedText = "Upgrade failed！！！";

// The words shown before the percentage in each phase.
inline constexpr const char* ProgrammingCaption = "Upgrade by";
inline constexpr const char* VerifyingCaption = "Verifying";

// Why an update failed before anything was erased: no converter
// acknowledged the flash opening.
inline constexpr const char* ConverterSilentText =
    "The converter did not acknowledge the opening of its flash, so nothing was erased or programmed. Check that "
    "it is powered and its I2C cable sits on the bridge, then try again.";

// Why an update sent nothing: the bridge it was to go through does not
// answer although it was reported plugged in. The failure names
// NextStep::ReplugBridgeThenUpdate.
inline constexpr const char* NoBridgeAnswersText = "No bridge answers, so nothing was sent.";

// Why an update failed after its erase had begun. Each says what happened
// as far as the update saw it, and what to do.
inline constexpr const char* EraseNeverEndedText =
    "The converter's flash was still busy 2.65 s after an erase began, so nothing was programmed and its "
    "firmware may be partly erased. Power the converter off and on, then update it again.";
// A "DP Emulator" update gives each erase a fixed 500 ms and no more.
inline constexpr const char* EmulatorEraseTooLongText =
    "The converter's flash was still busy 500 ms after an erase began, the time a DP Emulator update allows an "
    "erase, so the erase did not finish in time and nothing was programmed; its firmware may be partly erased. "
    "Power the converter off and on, then update it again; should it end so again, this converter's flash "
    "erases too slowly to be updated.";
inline constexpr const char* ReadBackDiffersText =
    "The firmware read back from the converter's flash differs from the file's image, so the converter may not "
    "start it. Update it again.";
inline constexpr const char* OldFirmwareLeftText =
    "The converter's flash beyond the new firmware did not read erased, so part of the old firmware is left "
    "there. Update it again.";

// Where an update was when its bridge went away.
enum class UpdateStage { Opening, Erasing, Programming, Verifying, Restarting };

// Why an update stopped when its bridge went away in `stage`, the phase
// `percent` done: nothing more was sent after that.
std::string BridgeWentAwayText(UpdateStage stage, std::int32_t percent);

// Why an update stopped when the converter stopped answering in `stage`
// (its power cut, its cable pulled) while the bridge stayed, the phase
// `percent` done as far as the update saw it.
std::string ConverterStoppedAnsweringText(UpdateStage stage, std::int32_t percent);

// A failed update's end in one line, for a terminal or a table: the window's
// own words, then why.
std::string UpdateFailedLine(const DeviceResult& result);

// Why an update ended before it began: a stop was asked for (Ctrl-C on a line
// of converters) before the flash was opened.
inline constexpr const char* UpdateStoppedText =
    "The update was stopped before the converter's flash was opened; its firmware is as it was.";

// Why a verified update is no success: the converter, restarted on the new
// image, was not seen to run it.
inline constexpr const char* FirmwareNotRestartedText =
    "The firmware was written and verified, but the bridge refused to drive the reset line, so the converter was "
    "not restarted on it and nothing shows that it starts it. Power the converter off and on, then look at the "
    "version it reports.";
// The failure names NextStep::UpdateWithItsOwnFirmware.
inline constexpr const char* FirmwareDoesNotStartText =
    "The firmware was written and verified, but the converter does not start this image: restarted, it runs no "
    "firmware, so the file is no firmware for this converter.";
// The converter restarted on the image reports the other model; the failure
// names NextStep::UpdateWithReportedModelsFirmware.
std::string OtherModelStartedText(Model programmed, Model reported);

// Why an update may not start (the device state as the bridge reported it,
// the loaded file's size), or nothing.
std::optional<std::string> UpdateRefusal(DeviceEvent deviceNotifyState, std::uint32_t fileSize);

// Programs `image` the way `model` wants it, then reads it back and compares,
// holding the bus for the whole time; for "DP Split" also samples the area
// erased beyond the image, and an erase that never ends fails the update
// before anything is programmed, as does a converter that does not
// acknowledge the flash opening, before anything is erased. A bridge that
// went away ends it as soon as the bus learns so, with nothing more sent,
// and so does a converter that stopped answering. Once verified, the
// converter is reset and read again: the update succeeds only when it runs
// firmware of the model programmed, and the next connection round shows
// what it runs.
// Shows each phase's share under its caption ("Upgrade by", "Verifying");
// its end is the result, and a failed one carries why, for the operator to
// read beside "Upgrade failed！！！", and where the way on is the front
// end's (its file, its model choice) the next step, for it to word. `stop` is looked at once,
// before the flash is opened: an update that has begun erasing runs on to its
// end, so no converter is left erased without its new firmware.
DeviceResult RunFirmwareUpdate(ConverterBus& bus, Model model, const FirmwareImage& image, ProgressDisplay& progress,
                               std::stop_token stop = {});

}  // namespace cv1::firmware
