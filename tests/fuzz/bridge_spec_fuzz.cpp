// Any text as the words of a simulated converter (`--bridge sim:WORDS`,
// CV1_SIM). Words are refused only with the operator's message; accepted
// words come out as they were given, and empty words between commas change
// nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "sim_options.h"

namespace {

std::size_t wordsStartingWith(std::string_view words, std::string_view start) {
    std::size_t count = 0;
    for (std::size_t at = 0; at <= words.size();) {
        const std::size_t comma = std::min(words.find(',', at), words.size());
        if (words.substr(at, comma - at).starts_with(start)) ++count;
        at = comma + 1;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string words(reinterpret_cast<const char*>(data), size);
    cv1::sim::SimOptions options;
    try {
        options = cv1::sim::parseSimOptions(words);
    } catch (const std::invalid_argument& refused) {
        FUZZ_CHECK(std::string_view(refused.what()).starts_with("unknown simulator option") ||
                   std::string_view(refused.what()).starts_with("simulator option"));
        return 0;
    }
    FUZZ_CHECK(options.flippedBits.size() == wordsStartingWith(words, "flip="));
    for (const cv1::sim::FlippedBit& flip : options.flippedBits) FUZZ_CHECK(flip.address < 0x80000 && flip.bit <= 7);
    if (options.flashFile) FUZZ_CHECK(!options.flashFile->empty() && options.flashFile->find(',') == std::string::npos);

    const cv1::sim::SimOptions padded = cv1::sim::parseSimOptions("," + words + ",,");
    FUZZ_CHECK(padded.model == options.model && padded.flashFile == options.flashFile &&
               padded.stateFile == options.stateFile && padded.absent == options.absent &&
               padded.silent == options.silent && padded.pinsRefused == options.pinsRefused && padded.eraseBusyMs == options.eraseBusyMs &&
               padded.unplugAfter == options.unplugAfter && padded.flippedBits.size() == options.flippedBits.size() &&
               padded.edid.sinkFiles == options.edid.sinkFiles && padded.edid.latePages == options.edid.latePages);
    return 0;
}
