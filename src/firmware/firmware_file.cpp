#include "firmware/firmware_file.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/file_time.h"
#include "platform/utf8_path.h"

namespace cv1::firmware {

namespace {

std::string openFailedText(FileErrorCause cause) {
    char text[64];
    std::snprintf(text, sizeof text, OpenFailedFormat, static_cast<int>(cause));
    return text;
}

FileErrorCause causeOf(const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory) return FileErrorCause::FileNotFound;
    if (error == std::errc::not_a_directory || error == std::errc::filename_too_long ||
        error == std::errc::invalid_argument)
        return FileErrorCause::BadPath;
    if (error == std::errc::too_many_files_open) return FileErrorCause::TooManyOpenFiles;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::is_a_directory)
        return FileErrorCause::AccessDenied;
    if (error == std::errc::device_or_resource_busy) return FileErrorCause::SharingViolation;
    if (error == std::errc::io_error) return FileErrorCause::HardIo;
    return FileErrorCause::Generic;
}

std::string dateText(const std::filesystem::path& path) {
    const auto local = platform::lastWriteLocalTime(path);
    if (!local) return {};
    char text[64];
    if (std::strftime(text, sizeof text, "Date: %Y/%m/%d-%H:%M:%S", &*local) == 0) return {};
    return text;
}

}  // namespace

FileOpenError::FileOpenError(FileErrorCause cause, std::string detail)
    : InputError(openFailedText(cause)), cause_(cause), detail_(std::move(detail)) {}

FirmwareFile ReadFirmwareFile(const std::string& utf8Path) {
    namespace fs = std::filesystem;
    const fs::path path = platform::pathFromUtf8(utf8Path);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const auto refuse = [](const std::error_code& why) { return FileOpenError(causeOf(why), why.message()); };
    // Not every library reports a missing file as an error of status().
    if (status.type() == fs::file_type::not_found) throw refuse(std::make_error_code(std::errc::no_such_file_or_directory));
    if (error) throw refuse(error);
    // A folder opens for reading on some systems but holds no bytes to read;
    // the system refuses it as it refuses a file it may not read.
    if (fs::is_directory(status))
        throw FileOpenError(FileErrorCause::AccessDenied, std::make_error_code(std::errc::is_a_directory).message() +
                                                              "; choose the firmware file in that folder");

    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw refuse(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    const auto size = fs::file_size(path, error);
    if (error) throw refuse(error);
    if (size > MaximumFileSize)
        throw FileTooLargeError("The file holds " + std::to_string(size) +
                                " bytes; a converter firmware file holds at most 1024000. Choose the Intel HEX "
                                "file of the converter's firmware.");

    FirmwareFile file;
    file.text.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw FileOpenError(FileErrorCause::HardIo, "the file could not be read to its end");
    file.size = static_cast<std::uint32_t>(file.text.size());
    file.dateText = dateText(path);
    return file;
}

}  // namespace cv1::firmware
