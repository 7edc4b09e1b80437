#include "cli/edid_input.h"

#include <algorithm>

#include "edid/edid_text.h"
#include "platform/utf8_path.h"

namespace cv1::cli {

using namespace cv1::edid;

std::vector<std::uint8_t> readEdidInput(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    reportingFileErrors([&] {
        const std::vector<std::uint8_t> file = ReadEdidFile(platform::pathFromUtf8(path));
        bytes = ImportEdidBytes(file, path);
        if (!IsBinaryEdidFileName(path)) {
            const auto end = std::find(file.begin(), file.end(), std::uint8_t{0});
            const std::string text(file.begin(), end);
            if (const auto fault = EdidTextFault(text)) throw std::invalid_argument(path + ": " + *fault);
        }
    });
    if (bytes.empty()) throw std::invalid_argument(path + " holds no EDID bytes");
    return bytes;
}

void writeEdidOutput(std::span<const std::uint8_t> bytes, const std::string& path, bool hexPrefix) {
    reportingFileErrors([&] {
        WriteEdidFile(platform::pathFromUtf8(path), EdidSaveBytes(ShowEdidText(bytes, hexPrefix), path));
    });
}

}  // namespace cv1::cli
