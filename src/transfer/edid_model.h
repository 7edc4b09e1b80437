#pragma once

// Which model an EDID write goes by. The EDID goes out by the protocol of the
// model chosen (MODEL, --model: `ModelFlag`), but only the converter's own
// model says where it keeps the EDID it presents, so the write is read back
// there. A chosen model that is not the one the converter reports is checked
// as a firmware update checks it: the window asks, cv1 refuses without --force.

#include <optional>
#include <string>

#include "converter/converter_bus.h"
#include "converter/state_cells.h"
#include "operator/model_check.h"
#include "vocabulary/next_step.h"

namespace cv1::transfer {

// The model whose EDID area proves a write: the one the converter reports,
// or the chosen one where it reports none.
Model ReadBackModel(const StateCells& cells);

// The chosen model where the converter reports another.
std::optional<ModelMismatch> EdidModelMismatch(const StateCells& cells);

// Why something went wrong, and the next step that its front end words
// right after `text` (with its own lead: a new sentence, or the rest of the
// last one).
struct Advice {
    std::string text;
    NextStepFor next;
};

// Why a write made the chosen model's way was not taken, for beside a
// failure's text: the way of the model the converter reports, which each
// front end says how to choose. Nothing where the chosen model is the
// converter's.
std::optional<Advice> EdidModelReason(const StateCells& cells);

// Why nothing could reach the converter: no bridge answers (with the
// bridge's own reason, a library that cannot be loaded; the doctor is
// cv1's, and the window points to it too, having no checks of its own), or
// no converter is connected behind it, which each front end says how to
// see. Nothing while the converter is connected.
std::optional<Advice> EdidUnreachableReason(ConverterBus& bus, const StateCells& cells);

}  // namespace cv1::transfer
