#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vocabulary/next_step.h"

namespace cv1 {

// How a piece of device work (an EDID transfer, a study, an export, a reset,
// a firmware update) ended, for every front end alike.
struct DeviceResult {
    enum class Outcome {
        Succeeded,
        Failed,
        // The operator's input does not suit this converter (a firmware file
        // for the other model); nothing was sent. The input has to change.
        Refused,
        // A stop was asked for before the work changed anything; the
        // converter is as it was.
        Stopped,
        // The work was never begun (a line stopped before this converter's turn).
        NotStarted,
    };

    Outcome outcome = Outcome::Succeeded;
    // What the operator is to read about the end: why it failed, or what a
    // success leaves to do. Empty when there is nothing to add.
    std::string text;
    // The work has shown the operator all there is to show about its end
    // (its own message boxes, or nothing where the window has always stayed
    // silent), so a front end that shows messages adds none.
    bool told = false;
    // What the work read from the converter.
    std::vector<std::uint8_t> data;
    // What to do next beyond `text`, for each front end to word in its own
    // terms; None when `text` says all.
    NextStepFor next = {};

    bool succeeded() const { return outcome == Outcome::Succeeded; }

    static DeviceResult success(std::vector<std::uint8_t> data = {}) {
        return {Outcome::Succeeded, {}, false, std::move(data)};
    }
    // A failure the operator has not been told about yet.
    static DeviceResult failure(std::string text, NextStepFor next = {}) {
        return {Outcome::Failed, std::move(text), false, {}, next};
    }
    static DeviceResult refused(std::string text) { return {Outcome::Refused, std::move(text), false, {}}; }
    static DeviceResult stopped(std::string text) { return {Outcome::Stopped, std::move(text), false, {}}; }
    // A failure the work has reported already; `text` sums it up in one line.
    static DeviceResult failureTold(std::string text, std::vector<std::uint8_t> data = {}, NextStepFor next = {}) {
        return {Outcome::Failed, std::move(text), true, std::move(data), next};
    }
};

}  // namespace cv1
