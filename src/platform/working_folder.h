#pragma once

#include <filesystem>
#include <string>

namespace cv1::platform {

// The folder a window program works in: its settings files and the files the
// operator makes go there.
struct WorkingFolder {
    std::filesystem::path folder;
    // Why the operator's own folder could not be made or written; `folder`
    // is then the current one.
    std::string problem;
};

// `current`, unless it is the program's own folder (`programFolder`, where a
// Start menu shortcut or a double click starts the program: an installation
// folder is not the operator's, and an ordinary user cannot write in it) or
// a folder this process cannot write in; then `own`, made if missing.
WorkingFolder ChooseWorkingFolder(const std::filesystem::path& current, const std::filesystem::path& programFolder,
                                  const std::filesystem::path& own);

// True when this process can make a file in `folder`.
bool IsWritableFolder(const std::filesystem::path& folder);

}  // namespace cv1::platform
