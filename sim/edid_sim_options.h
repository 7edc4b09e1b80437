#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace cv1::sim {

// How the simulated converter behaves in EDID transfers, from the words
//   sink1=FILE | sink2=FILE   the EDID of the monitor on Out1 / Out2 (hex text,
//                             or raw bytes when the name ends in "bin")
//   no-sink1 | no-sink2       no monitor on that output
//   version=AA.BB.CC.DD.EE    the five firmware version registers 0x89..0x8D (hex)
//   edid-never-ready          the firmware never reports ready for an EDID exchange
//                             and answers none of its requests
//   edid-timeout=P1:P2:...    the converter is late with each of those pages once
//   edid-lost=P1:P2:...       the converter never answers a request for those pages
//   edid-store-ms=MS          the firmware stores a written EDID MS milliseconds after
//                             transfer mode ends (at once by default)
struct EdidSimOptions {
    std::array<std::optional<std::string>, 2> sinkFiles;
    std::array<bool, 2> noSink{false, false};
    std::optional<std::array<std::uint8_t, 5>> version;
    bool neverReady = false;
    std::set<std::uint8_t> latePages;
    std::set<std::uint8_t> lostPages;
    std::uint32_t storeDelayMs = 0;
};

// Takes one word if it is an EDID word; false when the key is not one.
// Throws std::invalid_argument for an EDID word with a malformed value.
bool parseEdidSimWord(std::string_view key, std::string_view value, bool hasValue, EdidSimOptions& options);

inline constexpr std::string_view EdidSimWordsUsage =
    "sink1=FILE, sink2=FILE, no-sink1, no-sink2, version=AA.BB.CC.DD.EE, edid-never-ready, edid-timeout=P1:P2, "
    "edid-lost=P1:P2, edid-store-ms=MS";

}  // namespace cv1::sim
