// Any bytes under any file name, imported as an EDID file. A refusal comes as
// the file error the operator sees; an accepted file yields one to four whole
// blocks, the raw bytes of a binary file (named so, or starting with the EDID
// header) or the parsed text of a text file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edid/edid_files.h"
#include "edid/edid_image.h"
#include "edid/edid_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte says how long the name is; the rest is the file.
    const std::size_t nameLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::span<const std::uint8_t> file(data + 1 + nameLength, size - 1 - nameLength);

    std::vector<std::uint8_t> imported;
    try {
        imported = cv1::edid::ImportEdidBytes(file, name);
    } catch (const cv1::edid::EdidFileError& refused) {
        FUZZ_CHECK(!refused.message().empty());
        return 0;
    }
    FUZZ_CHECK(file.size() <= cv1::edid::EdidFileMaxBytes);
    FUZZ_CHECK(imported.size() <= cv1::edid::EdidImageSize);
    FUZZ_CHECK(!imported.empty() && imported.size() % cv1::edid::EdidBlockSize == 0);
    if (cv1::edid::IsBinaryEdidFile(file, name)) {
        FUZZ_CHECK(std::equal(imported.begin(), imported.end(), file.begin(), file.end()));
    } else {
        const auto zero = std::find(file.begin(), file.end(), std::uint8_t{0});
        const std::string text(file.begin(), zero);
        FUZZ_CHECK(imported == cv1::edid::ParseEdidText(text));
    }
    const cv1::edid::EdidBuffer work = cv1::edid::EdidWorkImage(imported);
    FUZZ_CHECK(std::equal(imported.begin(), imported.end(), work.begin()));
    FUZZ_CHECK(std::all_of(work.begin() + static_cast<std::ptrdiff_t>(imported.size()), work.end(),
                           [](std::uint8_t b) { return b == 0; }));
    return 0;
}
