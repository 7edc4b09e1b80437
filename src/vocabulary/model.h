#pragma once

#include <array>
#include <cstdint>

namespace cv1 {

// Which register protocol the converter speaks (the `ModelFlag` values).
enum class Model : std::uint8_t { Split = 0, Emulator = 1 };

// Every model, in `ModelFlag` order.
inline constexpr std::array<Model, 2> AllModels{Model::Split, Model::Emulator};

// "DP Split" / "DP Emulator"
constexpr const char* modelName(Model model) { return model == Model::Split ? "DP Split" : "DP Emulator"; }

}  // namespace cv1
