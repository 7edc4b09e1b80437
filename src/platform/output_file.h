#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace cv1::platform {

// Why nothing can be written to `path`, in the system's own words ("Permission
// denied", "No such file or directory"), or nothing when it can. A file that
// is there is left as it was; one made to find out is removed again.
std::optional<std::string> outputFileProblem(const std::filesystem::path& path);

// Writes `bytes` to `path` in place of what it held; why that failed, in the
// system's words, or nothing.
std::optional<std::string> writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace cv1::platform
