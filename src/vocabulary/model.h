#pragma once

#include <cstdint>

namespace cv1 {

// Which register protocol the converter speaks (the `ModelFlag` values).
enum class Model : std::uint8_t { Split = 0, Emulator = 1 };

// "DP Split" / "DP Emulator"
constexpr const char* modelName(Model model) { return model == Model::Split ? "DP Split" : "DP Emulator"; }

}  // namespace cv1
