#include "firmware/update_preparation.h"

#include "firmware/firmware_update.h"
#include "firmware/hex_records.h"
#include "operator/model_check.h"

namespace cv1::firmware {

namespace {
std::size_t slotOf(Model model) { return static_cast<std::size_t>(model); }
}  // namespace

PreparedUpdate::PreparedUpdate(const std::string& fileText, std::uint32_t fileSize, UpdateChoice choice)
    : fileSize_(fileSize), choice_(std::move(choice)) {
    try {
        ReadHexRecords(fileText);
    } catch (const HexFileError& error) {
        recordProblem_ = error.what();
    }
    for (const Model model : AllModels) {
        try {
            images_[slotOf(model)] = BuildFirmwareImage(fileText, model);
        } catch (const HexFileError& error) {
            imageProblems_[slotOf(model)] = error.what();
        }
    }
}

UpdateRefused PreparedUpdate::tooSmall(Model model) const {
    // A cut copy is too small as well; its records say where it ends.
    std::string detail = recordProblem_ ? *recordProblem_
                                        : "the file holds " + std::to_string(fileSize_) +
                                              " bytes; a converter firmware file holds more than " +
                                              std::to_string(MinimumFileSize);
    return UpdateRefused{UpdateRefused::Cause::FileUnusable, model, FileErrorText, std::move(detail)};
}

std::optional<UpdateRefused> PreparedUpdate::fileRefusal() const {
    const Model model = choice_.model.value_or(Model::Split);
    if (fileSize_ <= MinimumFileSize) return tooSmall(model);
    if (recordProblem_) return UpdateRefused{UpdateRefused::Cause::ImageUnusable, model, *recordProblem_, {}};
    return std::nullopt;
}

std::variant<UpdateTarget, UpdateRefused> PreparedUpdate::targetFor(DeviceEvent deviceNotifyState,
                                                                    std::optional<Model> reported, Model held,
                                                                    ConverterFound found) const {
    const Model model = choice_.model.value_or(reported.value_or(held));
    if (deviceNotifyState == DeviceEvent::Arrived && fileSize_ <= MinimumFileSize)
        return tooSmall(model);
    if (const auto refusal = UpdateRefusal(deviceNotifyState, fileSize_))
        return UpdateRefused{UpdateRefused::Cause::NotConnected, model, *refusal, {}};
    // What is wrong with the file is said before any question of the model:
    // the answer would not make it usable.
    if (recordProblem_) return UpdateRefused{UpdateRefused::Cause::ImageUnusable, model, *recordProblem_, {}};
    if (!choice_.model && found == ConverterFound::NoFirmware)
        return UpdateRefused{UpdateRefused::Cause::ModelUnknown, model, NoFirmwareText, {}};
    const std::optional<FirmwareImage>& image = images_[slotOf(model)];
    if (!image) return UpdateRefused{UpdateRefused::Cause::ImageUnusable, model, imageProblems_[slotOf(model)], {}};
    if (FindModelMismatch(reported, model) && !choice_.force)
        return UpdateRefused{UpdateRefused::Cause::ModelMismatch, model, {}, {}, reported};
    return UpdateTarget{model, *image};
}

}  // namespace cv1::firmware
