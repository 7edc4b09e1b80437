// Any 512 bytes as the editor's image: decoded into the editor's fields, read
// back from the texts it shows and encoded again. Encoding leaves blocks 2 and
// 3 alone and correct checksums behind, a refused encoding changes nothing,
// and once encoded a timing comes back the same through another round. Only
// refresh and pixel clock may creep: each is worked out from the other with
// rounding to whole hertz and 10 kHz steps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "edid/edid_fields.h"
#include "edid/edid_image.h"
#include "fuzz_check.h"

namespace {

using cv1::edid::EdidBuffer;

std::uint8_t blockSum(const EdidBuffer& image, std::size_t block) {
    return static_cast<std::uint8_t>(std::accumulate(image.begin() + static_cast<std::ptrdiff_t>(block * 128),
                                                     image.begin() + static_cast<std::ptrdiff_t>(block * 128 + 128), 0u));
}

// One round through the editor: what it shows of `image`, typed back in
// unchanged and encoded. Nothing when the typed values are refused.
std::optional<EdidBuffer> editorRound(const EdidBuffer& image) {
    std::ostringstream diagnostics;
    const cv1::edid::EdidFields decoded = cv1::edid::DecodeEdidFields(image);
    EdidBuffer encoded = image;
    try {
        const cv1::edid::EdidFields typed =
            cv1::edid::ReadEdidFields(cv1::edid::ShowEdidFields(decoded), decoded.ExtensionTag, diagnostics);
        cv1::edid::EncodeEdidFields(encoded, typed, diagnostics);
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(encoded == image);
        return std::nullopt;
    }
    FUZZ_CHECK(std::equal(image.begin() + 256, image.end(), encoded.begin() + 256));
    FUZZ_CHECK(blockSum(encoded, 0) == 0);
    if (encoded[cv1::edid::EdidByte::ExtensionCount] != 0) FUZZ_CHECK(blockSum(encoded, 1) == 0);
    return encoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size != cv1::edid::EdidImageSize) return 0;
    EdidBuffer image;
    std::copy(data, data + size, image.begin());
    const auto first = editorRound(image);
    if (!first) return 0;
    // The creep can carry a clock at the very top of its 24 bits over it; the
    // second round then refuses, which editorRound has checked changes nothing.
    const auto second = editorRound(*first);
    if (!second) return 0;
    const cv1::edid::EdidFields once = cv1::edid::DecodeEdidFields(*first);
    const cv1::edid::EdidFields twice = cv1::edid::DecodeEdidFields(*second);
    cv1::edid::EdidFieldTexts shownOnce = cv1::edid::ShowEdidFields(once);
    cv1::edid::EdidFieldTexts shownTwice = cv1::edid::ShowEdidFields(twice);
    shownOnce.PixelClock = shownTwice.PixelClock = shownOnce.Refresh = shownTwice.Refresh = "";
    FUZZ_CHECK(shownTwice == shownOnce);
    return 0;
}
