#include "cli/edid_input.h"

#include <algorithm>
#include <iostream>

#include "edid/edid_text.h"
#include "platform/utf8_path.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

using namespace cv1::edid;

std::vector<std::uint8_t> readEdidInput(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    reportingFileErrors([&] {
        const std::vector<std::uint8_t> file = ReadEdidFile(platform::pathFromUtf8(path));
        // What a text's odd characters turned into says more than the count
        // of bytes they gave, so it is told first.
        if (!file.empty() && !IsBinaryEdidFile(file, path)) {
            const auto end = std::find(file.begin(), file.end(), std::uint8_t{0});
            const std::string text(file.begin(), end);
            if (const auto fault = EdidTextFault(text)) throw InputError(path + ": " + *fault);
        }
        bytes = ImportEdidBytes(file, path);
    });
    return bytes;
}

std::string saveEdidOutput(std::span<const std::uint8_t> bytes, const std::string& path, bool hexPrefix,
                           const std::string& source) {
    std::size_t written = 0;
    reportingFileErrors([&] {
        const std::vector<std::uint8_t> file = EdidSaveBytes(ShowEdidText(bytes, hexPrefix), path);
        WriteEdidFile(platform::pathFromUtf8(path), file);
        const std::size_t size = BinarySaveSize(bytes.size());
        if (IsBinaryEdidFileName(path) && bytes.size() > size) {
            std::cerr << "cv1: note: a binary EDID file holds 256 bytes; bytes 256 to " << bytes.size() - 1 << " of "
                      << source << " were left out\n";
        } else if (IsBinaryEdidFileName(path) && bytes.size() < size) {
            std::cerr << "cv1: note: " << source << " holds " << bytes.size()
                      << " bytes; the binary file is filled up to 256 with 00\n";
        }
        written = file.size();
    });
    return "Wrote " + std::to_string(written) + " bytes to " + path;
}

}  // namespace cv1::cli
