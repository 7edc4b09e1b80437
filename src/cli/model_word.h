#pragma once

#include <string_view>

#include "vocabulary/model.h"

namespace cv1::cli {

// The model a --model word names: "split", or "emulator", the only other
// word the option lets through.
inline Model ModelFromWord(std::string_view word) { return word == "split" ? Model::Split : Model::Emulator; }

}  // namespace cv1::cli
