#pragma once

#include <filesystem>
#include <string>

namespace cv1::platform {

// Puts `replacement` in the place of `target` in one step, so that a reader
// sees either the old file or the new one, never half of either. Both must be
// in the same folder. Returns an empty text, or why it failed.
std::string replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target);

}  // namespace cv1::platform
