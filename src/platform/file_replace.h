#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cv1::platform {

// Why a replacement failed. `cause` is numbered as errno numbers it on both
// systems, like every other file failure the operator is shown a number for;
// `text` says it in words.
struct ReplaceFailure {
    int cause;
    std::string text;
};

// Puts `replacement` in the place of `target` in one step, so that a reader
// sees either the old file or the new one, never half of either. Both must be
// in the same folder. Nothing when it worked.
std::optional<ReplaceFailure> replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target);

}  // namespace cv1::platform
