#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "vocabulary/input_error.h"

namespace cv1::firmware {

// The largest firmware file the program takes in.
inline constexpr std::uint64_t MaximumFileSize = 1'024'000;

inline constexpr const char* OpenFailedFormat = "File could not be opend %d\r\n";
inline constexpr const char* FileFilter = "hex Files (*.hex)|*.hex|All Files (*.*)|*.*||";

// Why a file could not be opened, numbered as the operator's documentation
// numbers file errors.
enum class FileErrorCause : int {
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    HardIo = 10,
    SharingViolation = 11,
};

// The file could not be opened or read; `cause` goes into the operator's
// message "File could not be opend %d\r\n", and `detail` says why in the
// system's words ("Is a directory"), shown beside it: the number alone
// reads the same for a folder as for a faulty disk.
class FileOpenError : public InputError {
public:
    FileOpenError(FileErrorCause cause, std::string detail);
    FileErrorCause cause() const { return cause_; }
    const std::string& detail() const { return detail_; }

private:
    FileErrorCause cause_;
    std::string detail_;
};

// The file is larger than any firmware file (MaximumFileSize).
class FileTooLargeError : public InputError {
public:
    using InputError::InputError;
};

// A loaded firmware file as the update takes it.
struct FirmwareFile {
    std::string text;        // the bytes as stored on disk
    std::uint32_t size = 0;  // their number
    std::string dateText;    // "Date: %Y/%m/%d-%H:%M:%S", local time of the last write; empty when unknown
};

// Reads the whole file named by `utf8Path`. Throws FileOpenError or
// FileTooLargeError and reads nothing more in either case.
FirmwareFile ReadFirmwareFile(const std::string& utf8Path);

}  // namespace cv1::firmware
