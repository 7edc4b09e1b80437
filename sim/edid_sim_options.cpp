#include "edid_sim_options.h"

#include <charconv>
#include <stdexcept>

namespace cv1::sim {

namespace {

// Ten minutes: later than any write waits, so it stands for a store that never comes.
constexpr std::uint64_t MostStoreDelayMs = 600000;

std::invalid_argument badValue(std::string_view key, std::string_view needs) {
    return std::invalid_argument("simulator option '" + std::string(key) + "' needs " + std::string(needs));
}

// The parts of `text` between `separator`s; an empty part is refused.
template <typename Take>
void forEachPart(std::string_view text, char separator, Take take) {
    while (true) {
        const auto end = text.find(separator);
        take(text.substr(0, end));
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

std::uint64_t number(std::string_view text, int base, std::uint64_t most, std::string_view key, std::string_view needs) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > most)
        throw badValue(key, needs);
    return value;
}

}  // namespace

bool parseEdidSimWord(std::string_view key, std::string_view value, bool hasValue, EdidSimOptions& options) {
    for (std::size_t output = 0; output < 2; ++output) {
        const std::string number = std::to_string(output + 1);
        if (key == "sink" + number && hasValue) {
            if (value.empty()) throw badValue(key, "a file name");
            options.sinkFiles[output] = std::string(value);
            return true;
        }
        if (key == "no-sink" + number && !hasValue) {
            options.noSink[output] = true;
            return true;
        }
    }
    if (key == "edid-never-ready" && !hasValue) {
        options.neverReady = true;
        return true;
    }
    if (key == "version" && hasValue) {
        constexpr std::string_view needs = "five hex bytes such as 01.02.0A.00.01";
        std::array<std::uint8_t, 5> bytes{};
        std::size_t count = 0;
        forEachPart(value, '.', [&](std::string_view part) {
            if (count == bytes.size() || part.size() > 2) throw badValue(key, needs);
            bytes[count++] = static_cast<std::uint8_t>(number(part, 16, 0xFF, key, needs));
        });
        if (count != bytes.size()) throw badValue(key, needs);
        options.version = bytes;
        return true;
    }
    if (key == "edid-store-ms" && hasValue) {
        options.storeDelayMs =
            static_cast<std::uint32_t>(number(value, 10, MostStoreDelayMs, key, "milliseconds from 0 to 600000"));
        return true;
    }
    if ((key == "edid-timeout" || key == "edid-lost") && hasValue) {
        constexpr std::string_view needs = "page numbers 0 to 32 joined by ':'";
        std::set<std::uint8_t>& pages = key == "edid-timeout" ? options.latePages : options.lostPages;
        forEachPart(value, ':', [&](std::string_view part) {
            pages.insert(static_cast<std::uint8_t>(number(part, 10, 32, key, needs)));
        });
        return true;
    }
    return false;
}

}  // namespace cv1::sim
