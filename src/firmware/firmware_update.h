#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/converter_bus.h"
#include "bridge/progress_sink.h"
#include "firmware/firmware_images.h"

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

// The values an update leaves in `ProgressValue` when it ends.
namespace UpdateEnd {
inline constexpr std::int32_t Verified = 101;
inline constexpr std::int32_t Failed = 200;
}  // namespace UpdateEnd

// Why an update may not start (the device state as the bridge reported it,
// the loaded file's size), or nothing.
std::optional<std::string> UpdateRefusal(std::int32_t deviceNotifyState, std::uint32_t fileSize);

// Where an update reports: the caption of the current phase, then its share
// done (0 to 100), and at last 101 (verified) or 200 (failed).
class UpdateReport : public ProgressSink {
public:
    virtual void setCaption(const std::string& caption) = 0;
};

// Into the shared cells the GUI's timers poll.
class StateCellsReport final : public UpdateReport {
public:
    explicit StateCellsReport(StateCells& cells) : cells_(cells) {}
    void reportProgress(std::int32_t percent) override { cells_.ProgressValue.store(percent); }
    void setCaption(const std::string& caption) override { cells_.ProgressCaption.set(caption); }

private:
    StateCells& cells_;
};

// Programs `image` the way `model` wants it, then reads it back and compares,
// holding the bus for the whole time; for "DP Split" also samples the area
// erased beyond the image, and an erase that never ends fails the update
// before anything is programmed. Returns and reports UpdateEnd::Verified or
// UpdateEnd::Failed.
std::int32_t RunFirmwareUpdate(ConverterBus& bus, Model model, const FirmwareImage& image, UpdateReport& report);

}  // namespace cv1::firmware
