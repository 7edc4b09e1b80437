#pragma once

#include <cstdint>

#include "vocabulary/model.h"

namespace cv1 {

// What the operator is to do next where each front end has its own means to
// do it: the window its buttons and its indicator, cv1 its commands. The work
// says what happened and names the step; each front end words the step.
enum class NextStep : std::uint8_t {
    None,
    // The bridge refused the reset line after an EDID was written: check the
    // USB connection, then reset the converter so that it takes the EDID.
    ResetToTakeEdid,
    // The bridge refused the reset line after the EDID was read back: check
    // the USB connection, reset the converter, then export again.
    ResetThenExportAgain,
    // The firmware answered nothing: reset the converter, see its firmware
    // version shown again, then try again.
    ResetUntilFirmwareShows,
    // No converter is connected behind the bridge: check its power and
    // cable, and see it connected.
    ConnectConverter,
    // A write made the chosen model's way was not taken by a converter of
    // the model named beside the step: write it that model's way.
    WriteTheReportedModelsWay,
    // The bridge was reported plugged in but does not answer: plug it in
    // again, see it answer, and update again.
    ReplugBridgeThenUpdate,
    // The image programmed is no firmware the converter starts: choose its
    // model and its own firmware file, and update again.
    UpdateWithItsOwnFirmware,
    // The same, where the restarted converter reports the model named beside
    // the step.
    UpdateWithReportedModelsFirmware,
};

// A next step with the model it names, where it names one
// (WriteTheReportedModelsWay, UpdateWithReportedModelsFirmware).
struct NextStepFor {
    // A step that names no model is a NextStepFor as it stands.
    NextStepFor(NextStep step = NextStep::None, Model model = Model::Split) : step(step), model(model) {}

    NextStep step;
    Model model;
};

// `told` (a result or a message: a `text` and its `next`) with the words a
// front end gives its next step put after its text; the step is then said.
template <typename Told, typename Words>
Told WithNextStepWorded(Told told, Words wordsFor) {
    told.text += wordsFor(told.next);
    told.next = {};
    return told;
}

}  // namespace cv1
