#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cv1::platform {

// The folder that holds this program's executable.
std::filesystem::path applicationFolder();

// The PATH environment variable as UTF-8; empty when unset.
std::string searchPathVariable();

// Where a program called `name` is run from: `applicationFolder` first, then
// each folder of `pathVariable` in order. The current folder is never
// searched, and neither are empty or relative entries of the PATH, which
// would mean it or a folder below it: whoever can leave a file in the folder
// the operator happens to work in must not get it run.
std::optional<std::filesystem::path> findProgram(const std::string& name,
                                                 const std::filesystem::path& applicationFolder,
                                                 const std::string& pathVariable);

// True for a regular file this process may run.
bool isRunnableFile(const std::filesystem::path& file);

}  // namespace cv1::platform
