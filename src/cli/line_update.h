#pragma once

#include <array>
#include <optional>
#include <stop_token>
#include <string>

#include "cli/commands.h"
#include "cli/line_runner.h"
#include "firmware/firmware_images.h"

namespace cv1::cli {

// What `cv1 firmware update` asks of a converter, settled before any unit of
// a line is touched.
struct UpdateChoice {
    std::optional<Model> model;  // --model; none: the model the converter reports
    std::string modelWord;       // as the operator wrote it
    bool force = false;          // program the --model image whatever the converter reports
};

// Why `model`'s image may not go into a converter whose version shows
// `reported`, or nothing.
std::optional<std::string> modelRefusal(const std::optional<Model>& reported, Model model, const UpdateChoice& choice);

// A firmware file made ready for a line: both models' images built once, or
// why one cannot be, so that each unit takes the one for its model.
struct LineUpdate {
    UpdateChoice choice;
    std::uint32_t fileSize = 0;
    std::array<std::optional<firmware::FirmwareImage>, 2> images;  // by Model
    std::array<std::string, 2> problems;
};

// `text` is the file read from `path` (its hex records checked already).
LineUpdate prepareLineUpdate(const std::string& path, const std::string& text, std::uint32_t fileSize,
                             UpdateChoice choice);

// One unit's update: connect, choose the image, program and verify it. A stop
// asked for before the flash is opened leaves the unit not started; once the
// erase has begun the update runs to its end.
UnitEnd updateUnit(const GlobalOptions& options, const LineUpdate& update, const LineUnit& unit,
                   UnitProgress& progress, std::stop_token stop);

}  // namespace cv1::cli
