#include "platform/file_replace.h"

#include <windows.h>

#include <cerrno>

#include "platform/wide_text_windows.h"

namespace cv1::platform {

namespace {

// The errno the C runtime gives for the same system error when one of its own
// file functions meets it, so a failed replacement shows the number a failed
// open would.
int errnoFor(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return ENOENT;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
        default:
            // The runtime counts the whole range of write-protect, sharing and
            // lock violations as a refused access.
            if (error >= ERROR_WRITE_PROTECT && error <= ERROR_SHARING_BUFFER_EXCEEDED) return EACCES;
            return EINVAL;
    }
}

}  // namespace

std::optional<ReplaceFailure> replaceFile(const std::filesystem::path& replacement, const std::filesystem::path& target) {
    if (MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    const DWORD error = GetLastError();
    return ReplaceFailure{errnoFor(error), systemErrorText(error)};
}

}  // namespace cv1::platform
