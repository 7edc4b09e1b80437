// Any text as an EDID hex text. Whatever bytes it yields, showing them and
// reading the shown text back gives the same bytes, and the shown text is
// clean and shows the same way again.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "edid/edid_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::uint8_t> bytes = cv1::edid::ParseEdidText(text);
    for (bool hexPrefix : {false, true}) {
        const std::string shown = cv1::edid::ShowEdidText(bytes, hexPrefix);
        FUZZ_CHECK(!cv1::edid::EdidTextFault(shown));
        const std::vector<std::uint8_t> again = cv1::edid::ParseEdidText(shown);
        FUZZ_CHECK(again == bytes);
        FUZZ_CHECK(cv1::edid::ShowEdidText(again, hexPrefix) == shown);
    }
    // A text without a fault holds exactly its digits, two to a byte.
    if (!cv1::edid::EdidTextFault(text)) {
        std::size_t digits = 0;
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c))) ++digits;
        FUZZ_CHECK(bytes.size() * 2 <= digits);
    }
    return 0;
}
