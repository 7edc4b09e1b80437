#pragma once

// EDID files: hex text or raw bytes, told apart by the last three letters of
// the file name. The rules are pure functions over bytes and names; the thin
// wrappers at the end do the file system work.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "edid/edid_image.h"
#include "vocabulary/input_error.h"

namespace cv1::edid {

inline constexpr std::size_t EdidFileMaxBytes = 4096;
inline constexpr std::size_t EdidBinaryFileBytes = 256;

// The file choosers of import and save offer these types; the second is the
// binary one, whose extension a save without one gets.
inline constexpr std::string_view EdidFileFilter =
    "txt Files (*.txt)|*.txt|bin File (*.bin)|*.bin|All Files (*.*)|*.*|";
inline constexpr int EdidBinaryFilterIndex = 1;

inline constexpr std::string_view ImportCaption = "Inport Edid";
inline constexpr std::string_view EdidFileErrMessage = "Edid file err!!!";
inline constexpr std::string_view EdidDataErrMessage = "Edid data err!!!";

// A refused file. message() and caption() are what the operator's message box
// shows, exactly; detail() says in plain words what was wrong with the file.
class EdidFileError : public InputError {
public:
    EdidFileError(std::string message, std::string caption, std::string detail)
        : InputError(message), caption_(std::move(caption)), detail_(std::move(detail)) {}

    std::string message() const { return what(); }
    const std::string& caption() const { return caption_; }
    const std::string& detail() const { return detail_; }
    // The file could not be opened, read or written; its box has no caption
    // of its own.
    bool openFailed() const { return caption_.empty(); }

    // What a message box shows: the text it has always shown and, on the
    // line after it, why ("File could not be opend 2\r\nedid.txt: No such
    // file or directory", "Edid data err!!!\nthe file is empty: ..."), since
    // neither the cause number nor "err!!!" alone says what to change.
    std::string boxText() const;
    // The same as one line for the command line: the box's text without its
    // line break, the detail in brackets.
    std::string line() const;

private:
    std::string caption_;
    std::string detail_;
};

// "File could not be opend %d\r\n" with the cause number (errno).
std::string FileOpenFailureMessage(int cause);

// The refusal of `path`, which could not be opened, read or written for the
// system's `cause` (errno; 0 when it gave none).
EdidFileError FileOpenFailure(const std::filesystem::path& path, int cause);

// Opens a file to read it as an EDID; refuses a folder and a file that
// cannot be opened with FileOpenFailure.
std::ifstream OpenEdidFileForReading(const std::filesystem::path& path);

// True when the name's last three characters are "bin" in any letter case
// ("cabin" and "edid.BIN" are binary files too).
bool IsBinaryEdidFileName(std::string_view name);

// A file is read as raw bytes when its name ends in "bin", and also when it
// starts with the EDID header whatever its name: no hex text starts so, and
// an EDID saved as "edid.txt" is still the EDID the operator means.
bool IsBinaryEdidFile(std::span<const std::uint8_t> fileBytes, std::string_view fileName);

// The EDID bytes an imported file holds: the raw bytes of a binary file, the
// parsed pairs of a text file (read up to its first zero byte). Refuses,
// with nothing taken, a file over 4096 bytes, an empty one, one whose first
// byte is neither 0x00 nor "0", and one yielding more bytes than the image
// holds or no whole number of 128-byte blocks: the editor holds whole
// blocks, and nothing else can be written to a converter.
std::vector<std::uint8_t> ImportEdidBytes(std::span<const std::uint8_t> fileBytes, std::string_view fileName);

// The imported bytes at the start of an all-zero image, which is what the
// editor decodes its fields from.
EdidBuffer EdidWorkImage(std::span<const std::uint8_t> bytes);

// How many bytes a binary Save of an EDID of `edidBytes` writes: 128 for a
// one-block EDID, 256 otherwise.
std::size_t BinarySaveSize(std::size_t edidBytes);

// What Save writes for the editor's text: for a binary file the first 256
// parsed bytes, zero-filled when the text holds fewer, except that a text of
// one block gives its 128 bytes; for a text file the text itself, byte for
// byte, however long.
std::vector<std::uint8_t> EdidSaveBytes(std::string_view editorText, std::string_view path);

// A name chosen without an extension gets the one of the selected file type.
std::string CompleteSaveFileName(std::string path, bool binaryTypeSelected);

// Reads a file for import; refuses it unread when it is over 4096 bytes.
std::vector<std::uint8_t> ReadEdidFile(const std::filesystem::path& path);

// ReadEdidFile, then ImportEdidBytes.
std::vector<std::uint8_t> ImportEdidFile(const std::filesystem::path& path);

// Writes the bytes as the file's whole content. The old file is replaced
// only once every byte is written, so a failed save leaves it as it was.
void WriteEdidFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace cv1::edid
