#pragma once

// Which model an EDID write goes by. The EDID goes out by the protocol of the
// model chosen (MODEL, --model: `ModelFlag`), but only the converter's own
// model says where it keeps the EDID it presents, so the write is read back
// there. A chosen model that is not the one the converter reports is checked
// as a firmware update checks it: the window asks, cv1 refuses without --force.

#include <optional>
#include <string>
#include <string_view>

#include "converter/converter_bus.h"
#include "converter/state_cells.h"
#include "operator/model_check.h"

namespace cv1::transfer {

// The model whose EDID area proves a write: the one the converter reports,
// or the chosen one where it reports none.
Model ReadBackModel(const StateCells& cells);

// The chosen model where the converter reports another.
std::optional<ModelMismatch> EdidModelMismatch(const StateCells& cells);

// The window's question before writing the chosen model's way.
std::string EdidModelQuestion(const ModelMismatch& mismatch);

// cv1's refusal, naming --model `word`.
std::string EdidModelRefusal(const ModelMismatch& mismatch, std::string_view word);

// Why a write made the chosen model's way was not taken, for beside a
// failure's text; empty where the chosen model is the converter's.
std::string EdidModelReason(const StateCells& cells);

// Why nothing could reach the converter: no bridge answers (with the
// bridge's own reason, a library that cannot be loaded), or no converter is
// connected behind it. Empty while the converter is connected.
std::string EdidUnreachableReason(ConverterBus& bus, const StateCells& cells);

}  // namespace cv1::transfer
