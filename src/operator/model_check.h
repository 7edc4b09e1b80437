#pragma once

// The model the operator chose for work on a converter (MODEL, --model)
// against the model the converter's firmware version reports. Work that goes
// by the chosen model's protocol or image (a firmware update, an EDID write)
// checks it the same way: where the two differ the window asks, naming both,
// and cv1 refuses unless forced; each front end words that itself.

#include <optional>

#include "vocabulary/model.h"

namespace cv1 {

struct ModelMismatch {
    Model reported;  // what the converter's firmware version says it is
    Model chosen;    // what the operator chose
};

// The mismatch, or nothing when the converter reports no model (it runs no
// firmware, or none was read) or reports the chosen one.
std::optional<ModelMismatch> FindModelMismatch(std::optional<Model> reported, Model chosen);

}  // namespace cv1
