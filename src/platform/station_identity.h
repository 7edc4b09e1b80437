#pragma once

#include <filesystem>
#include <string>

namespace cv1::platform {

// This computer's name, as the records of a production line name a station.
// "unknown" when the system does not tell.
std::string hostName();

// The folder a user's own program data lives in: $XDG_DATA_HOME (else
// ~/.local/share) on Linux, %LOCALAPPDATA% on Windows. Empty when neither
// can be found.
std::filesystem::path userDataFolder();

}  // namespace cv1::platform
