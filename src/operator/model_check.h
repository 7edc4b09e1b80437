#pragma once

// The model the operator chose for work on a converter (MODEL, --model)
// against the model the converter's firmware version reports. Work that goes
// by the chosen model's protocol or image (a firmware update, an EDID write)
// checks it the same way: where the two differ the window asks, naming both,
// and cv1 refuses unless forced. Each work says in its own words what the
// chosen model would do to this converter.

#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/model.h"

namespace cv1 {

struct ModelMismatch {
    Model reported;  // what the converter's firmware version says it is
    Model chosen;    // what the operator chose
};

// The mismatch, or nothing when the converter reports no model (it runs no
// firmware, or none was read) or reports the chosen one.
std::optional<ModelMismatch> FindModelMismatch(std::optional<Model> reported, Model chosen);

// The window's question: what the version says and MODEL shows, then
// `consequence` (a sentence) and `action` ("Program the DP Split image"),
// asked "all the same?".
std::string ModelMismatchQuestion(const ModelMismatch& mismatch, std::string_view consequence,
                                  std::string_view action);

// cv1's refusal: what the converter reports, that --model `word` asks for
// `asked` ("the DP Split image"), that nothing was sent, and that --force
// does `forcedAction` ("program it") all the same.
std::string ModelMismatchRefusal(const ModelMismatch& mismatch, std::string_view word, std::string_view asked,
                                 std::string_view forcedAction);

}  // namespace cv1
