#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/model.h"

namespace cv1::cli {

// The word --model takes for `model`.
constexpr const char* ModelWord(Model model) { return model == Model::Split ? "split" : "emulator"; }

// Every word --model takes, in model order: what the option lets through.
inline std::vector<std::string> ModelWords() { return {ModelWord(Model::Split), ModelWord(Model::Emulator)}; }

// The model a --model word names: "split", or "emulator", the only other
// word the option lets through.
inline Model ModelFromWord(std::string_view word) {
    return word == ModelWord(Model::Split) ? Model::Split : Model::Emulator;
}

}  // namespace cv1::cli
