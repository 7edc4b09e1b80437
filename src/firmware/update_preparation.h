#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "converter/state_cells.h"
#include "firmware/firmware_images.h"

namespace cv1::firmware {

// What the operator asked of an update beyond the file.
struct UpdateChoice {
    std::optional<Model> model;  // none: the model the converter reports
    bool force = false;          // program the chosen model's image whatever the converter reports
};

// Why an update does not go ahead, and whose matter it is to mend. How the
// operator chooses a model differs per front end (the MODEL box, --model),
// so where the choice is what has to change, each front end words it from
// the facts here.
struct UpdateRefused {
    enum class Cause {
        NotConnected,    // no converter to update: the device's matter
        FileUnusable,    // the file is too small to be firmware
        ModelMismatch,   // the chosen model is not the converter's: `reported` says which it is
        ModelUnknown,    // the converter runs no firmware to tell its model, and none was chosen
        ImageUnusable,   // the file holds no image for the converter's model
    };
    Cause cause;
    Model model;  // the model the update was for
    // Why, as far as it needs no front end's words (a hex fault names its
    // line); empty for ModelMismatch, which the front end words whole.
    std::string text;
    // Why, beside a text that is the window's own words ("File error!"):
    // the file's size, or the record that does not read.
    std::string detail;
    // ModelMismatch: the model the converter's firmware version reports.
    std::optional<Model> reported = std::nullopt;

    // The operator's input has to change, not the converter or its cable.
    bool operatorInput() const { return cause != Cause::NotConnected; }
};

// What goes into one converter: its model's image.
struct UpdateTarget {
    Model model;
    const FirmwareImage& image;
};

// A firmware file made ready for updating any number of converters of either
// model: both images built once, or why one cannot be. One rule for every
// front end decides what each converter gets.
class PreparedUpdate {
public:
    PreparedUpdate(const std::string& fileText, std::uint32_t fileSize, UpdateChoice choice = {});

    // Why the file cannot update any converter, as far as that is known without
    // one: too small, or records that do not read. Checked before a converter
    // hears anything.
    std::optional<UpdateRefused> fileRefusal() const;

    // What a converter gets, from its state as the bridge reported it, the
    // model its version showed (none when it showed none) and the model the
    // program holds for it; or why it gets nothing. The other model's image
    // is no firmware a converter can run, so a chosen model that is not the
    // converter's is refused unless forced.
    // A converter that runs no firmware (`found`) cannot tell its model: the
    // operator must choose one.
    std::variant<UpdateTarget, UpdateRefused> targetFor(DeviceEvent deviceNotifyState,
                                                        std::optional<Model> reported, Model held,
                                                        ConverterFound found = ConverterFound::Firmware) const;

    // The operator answered yes to the question of a chosen model the
    // converter does not report: from now on that model's image is
    // programmed whatever the converter reports, as when forced.
    void confirmModel() { choice_.force = true; }

    std::uint32_t fileSize() const { return fileSize_; }

private:
    // "File error!" with why the file is too small to be firmware.
    UpdateRefused tooSmall(Model model) const;

    std::uint32_t fileSize_;
    UpdateChoice choice_;
    std::optional<std::string> recordProblem_;
    std::array<std::optional<FirmwareImage>, 2> images_;  // by Model
    std::array<std::string, 2> imageProblems_;
};

}  // namespace cv1::firmware
