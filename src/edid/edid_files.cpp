#include "edid/edid_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "edid/edid_input_bytes.h"
#include "edid/edid_text.h"
#include "platform/file_replace.h"
#include "platform/utf8_path.h"

namespace cv1::edid {

namespace {

EdidFileError importRefusal(std::string_view message, std::string detail) {
    return EdidFileError(std::string(message), std::string(ImportCaption), std::move(detail));
}

std::string tooLongDetail(std::size_t size) {
    return "the file holds " + std::to_string(size) + " bytes; an EDID file may hold at most " +
           std::to_string(EdidFileMaxBytes);
}

}  // namespace

std::string FileOpenFailureMessage(int cause) { return "File could not be opend " + std::to_string(cause) + "\r\n"; }

std::string EdidFileError::boxText() const {
    if (openFailed()) return message() + detail_;
    return detail_.empty() ? message() : message() + "\n" + detail_;
}

std::string EdidFileError::line() const {
    std::string text = message();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text + " (" + detail_ + ")";
}

EdidFileError FileOpenFailure(const std::filesystem::path& path, int cause) {
    return EdidFileError(FileOpenFailureMessage(cause), "",
                         platform::utf8FromPath(path) + ": " + (cause != 0 ? std::strerror(cause) : "cannot be opened"));
}

std::ifstream OpenEdidFileForReading(const std::filesystem::path& path) {
    std::error_code error;
    // A folder opens as a stream on some systems and then reads as empty.
    if (std::filesystem::is_directory(path, error)) throw FileOpenFailure(path, EISDIR);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileOpenFailure(path, errno);
    return in;
}

bool IsBinaryEdidFileName(std::string_view name) {
    if (name.size() < 3) return false;
    std::string last(name.substr(name.size() - 3));
    std::transform(last.begin(), last.end(), last.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return last == "bin";
}

bool IsBinaryEdidFile(std::span<const std::uint8_t> fileBytes, std::string_view fileName) {
    return IsBinaryEdidFileName(fileName) || StartsWithEdidHeader(fileBytes);
}

std::vector<std::uint8_t> ImportEdidBytes(std::span<const std::uint8_t> fileBytes, std::string_view fileName) {
    if (fileBytes.size() > EdidFileMaxBytes) throw importRefusal(EdidFileErrMessage, tooLongDetail(fileBytes.size()));
    if (fileBytes.empty()) throw importRefusal(EdidDataErrMessage, "the file is empty: it holds no EDID bytes");
    if (fileBytes[0] != 0x00 && fileBytes[0] != '0') {
        throw importRefusal(EdidDataErrMessage, "an EDID file starts with the byte 0x00 or the character \"0\"");
    }
    std::vector<std::uint8_t> bytes;
    if (IsBinaryEdidFile(fileBytes, fileName)) {
        bytes.assign(fileBytes.begin(), fileBytes.end());
    } else {
        const auto end = std::find(fileBytes.begin(), fileBytes.end(), std::uint8_t{0});
        bytes = ParseEdidText(std::string_view(reinterpret_cast<const char*>(fileBytes.data()),
                                               static_cast<std::size_t>(end - fileBytes.begin())));
    }
    // The working image holds four blocks; a longer EDID would lose its end
    // unnoticed, so it is refused whole.
    if (bytes.size() > EdidImageSize) {
        throw importRefusal(EdidFileErrMessage, "the file holds " + std::to_string(bytes.size()) +
                                                    " EDID bytes; at most " + std::to_string(EdidImageSize) +
                                                    " (four blocks) can be taken");
    }
    // The editor holds whole blocks, and only those can be written: what is
    // no EDID is refused here rather than at the write.
    if (bytes.empty() || bytes.size() % EdidBlockSize != 0) {
        const std::string holds = bytes.empty() ? "the file holds no EDID bytes"
                                                : "the file holds " + std::to_string(bytes.size()) + " EDID bytes";
        throw importRefusal(EdidDataErrMessage, holds + "; an EDID is one to four whole blocks of 128 bytes");
    }
    return bytes;
}

EdidBuffer EdidWorkImage(std::span<const std::uint8_t> bytes) {
    EdidBuffer image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    return image;
}

std::vector<std::uint8_t> EdidSaveBytes(std::string_view editorText, std::string_view path) {
    if (IsBinaryEdidFileName(path)) {
        std::vector<std::uint8_t> bytes = ParseEdidText(editorText);
        // A one-block EDID keeps its size: a filled-up second block would be
        // read as part of it.
        bytes.resize(BinarySaveSize(bytes.size()), 0x00);
        return bytes;
    }
    return {editorText.begin(), editorText.end()};
}

std::size_t BinarySaveSize(std::size_t edidBytes) {
    return edidBytes == EdidBlockSize ? EdidBlockSize : EdidBinaryFileBytes;
}

std::string CompleteSaveFileName(std::string path, bool binaryTypeSelected) {
    if (platform::pathFromUtf8(path).extension().empty()) path += binaryTypeSelected ? ".bin" : ".txt";
    return path;
}

std::vector<std::uint8_t> ReadEdidFile(const std::filesystem::path& path) {
    std::ifstream in = OpenEdidFileForReading(path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw FileOpenFailure(path, errno);
    if (static_cast<std::uint64_t>(size) > EdidFileMaxBytes) {
        throw importRefusal(EdidFileErrMessage, tooLongDetail(static_cast<std::size_t>(size)));
    }
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) throw FileOpenFailure(path, errno);
    return bytes;
}

std::vector<std::uint8_t> ImportEdidFile(const std::filesystem::path& path) {
    return ImportEdidBytes(ReadEdidFile(path), platform::utf8FromPath(path));
}

namespace {

// A name next to the file, unused by anyone else, for the bytes before they
// take the file's place.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = path.filename();
    name += ".part-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++);
    return path.parent_path() / name;
}

}  // namespace

void WriteEdidFile(const std::filesystem::path& requested, std::span<const std::uint8_t> bytes) {
    std::error_code ignored;
    // Through a link, the file it points to is replaced, not the link.
    std::filesystem::path path = requested;
    if (std::filesystem::is_symlink(requested, ignored)) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::weakly_canonical(requested, error);
        if (!error) path = target;
    }
    // A file that could not be written in place is refused as before: the
    // replacement below would otherwise get past a read-only file.
    const bool existed = std::filesystem::exists(path, ignored);
    if (existed) {
        errno = 0;
        std::ofstream probe(path, std::ios::binary | std::ios::app);
        if (!probe) throw FileOpenFailure(requested, errno);
    }

    // The bytes go to a file of their own first and take the old file's place
    // only when all of them are written, so a failed save leaves it intact.
    const std::filesystem::path temporary = TemporaryNameFor(path);
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw FileOpenFailure(requested, errno);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        const int cause = errno;
        std::filesystem::remove(temporary, ignored);
        throw FileOpenFailure(requested, cause);
    }
    if (existed) {
        const auto permissions = std::filesystem::status(path, ignored).permissions();
        std::filesystem::permissions(temporary, permissions, ignored);
    }
    if (const auto failure = platform::replaceFile(temporary, path)) {
        std::filesystem::remove(temporary, ignored);
        throw EdidFileError(FileOpenFailureMessage(failure->cause), "",
                            platform::utf8FromPath(requested) + ": " + failure->text);
    }
}

}  // namespace cv1::edid
