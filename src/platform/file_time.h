#pragma once

#include <ctime>
#include <filesystem>
#include <optional>

namespace cv1::platform {

// When `file` was last written, as calendar time of the computer's own time
// zone with the daylight-saving rule of that date, the way the operator's
// clock showed it then. Fields as in std::tm (tm_year from 1900, tm_mon from 0).
// Empty when the file's status cannot be read.
std::optional<std::tm> lastWriteLocalTime(const std::filesystem::path& file);

}  // namespace cv1::platform
