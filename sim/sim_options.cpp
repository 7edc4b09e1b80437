#include "sim_options.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "bridge/vendor_api.h"
#include "platform/utf8_path.h"

namespace cv1::sim {

namespace {

constexpr std::string_view Usage =
    "expected split, emulator, flash=FILE, state=FILE, absent, silent, pins-refused, no-converter, stale-answer, "
    "busy=MS, boot-ms=MS, unplug-after=N, power-cut-after=N, blank-flash, flip=ADDR:BIT, raw-stream=wrong, "
    "raw-stream=refused, devices=N, chip-version=N or endpoints=OUT:IN:SIZE";

// A library has device indexes 0 to 15.
constexpr std::uint64_t MostDevices = vendor::DeviceIndexes;

std::uint64_t parseNumber(std::string_view text, std::string_view word) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("simulator option '" + std::string(word) + "' needs a number");
    return value;
}

// OUT:IN:SIZE, the bulk endpoints of a simulated clone of the CH341.
std::vector<usb::UsbEndpoint> parseEndpoints(std::string_view value, std::string_view word) {
    const auto first = value.find(':');
    const auto second = first == std::string_view::npos ? first : value.find(':', first + 1);
    if (second == std::string_view::npos)
        throw std::invalid_argument("simulator option '" + std::string(word) + "' needs OUT:IN:SIZE");
    const std::uint64_t out = parseNumber(value.substr(0, first), word);
    const std::uint64_t in = parseNumber(value.substr(first + 1, second - first - 1), word);
    const std::uint64_t size = parseNumber(value.substr(second + 1), word);
    if (out > 0xFF || in > 0xFF || size > 0xFFFF)
        throw std::invalid_argument("simulator option '" + std::string(word) +
                                    "' needs endpoint addresses up to 0xFF and a packet size up to 65535");
    return {{static_cast<std::uint8_t>(out), static_cast<std::uint16_t>(size), true},
            {static_cast<std::uint8_t>(in), static_cast<std::uint16_t>(size), true}};
}

FlippedBit parseFlip(std::string_view value, std::string_view word) {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos) throw std::invalid_argument("simulator option '" + std::string(word) + "' needs ADDR:BIT");
    const std::uint64_t address = parseNumber(value.substr(0, colon), word);
    const std::uint64_t bit = parseNumber(value.substr(colon + 1), word);
    if (address >= 0x80000 || bit > 7)
        throw std::invalid_argument("simulator option '" + std::string(word) + "' lies outside the 512 KiB flash");
    return {static_cast<std::uint32_t>(address), static_cast<std::uint8_t>(bit)};
}

}  // namespace

SimOptions parseSimOptions(const std::string& words) {
    SimOptions options;
    std::string_view rest = words;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view word = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        if (word.empty()) continue;

        const auto equals = word.find('=');
        const std::string_view key = word.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view{} : word.substr(equals + 1);
        const bool hasValue = equals != std::string_view::npos;
        if (parseEdidSimWord(key, value, hasValue, options.edid)) continue;

        if (key == "split" && !hasValue) {
            options.model = Model::Split;
        } else if (key == "emulator" && !hasValue) {
            options.model = Model::Emulator;
        } else if (key == "absent" && !hasValue) {
            options.absent = true;
        } else if (key == "silent" && !hasValue) {
            options.silent = true;
        } else if (key == "pins-refused" && !hasValue) {
            options.pinsRefused = true;
        } else if (key == "no-converter" && !hasValue) {
            options.noConverter = true;
        } else if (key == "stale-answer" && !hasValue) {
            options.staleAnswer = true;
        } else if (key == "flash" && hasValue && !value.empty()) {
            options.flashFile = std::string(value);
        } else if (key == "state" && hasValue && !value.empty()) {
            options.stateFile = std::string(value);
        } else if (key == "busy" && hasValue) {
            const std::uint64_t ms = parseNumber(value, word);
            if (ms > 0xFFFFFFFFu) throw std::invalid_argument("simulator option '" + std::string(word) + "' is too long a time");
            options.eraseBusyMs = static_cast<std::uint32_t>(ms);
        } else if (key == "boot-ms" && hasValue) {
            const std::uint64_t ms = parseNumber(value, word);
            if (ms > 0xFFFFFFFFu) throw std::invalid_argument("simulator option '" + std::string(word) + "' is too long a time");
            options.bootMs = static_cast<std::uint32_t>(ms);
        } else if (key == "unplug-after" && hasValue) {
            options.unplugAfter = parseNumber(value, word);
        } else if (key == "power-cut-after" && hasValue) {
            // Power cut before the first transaction is a converter that
            // never answers, which no-converter already is.
            options.powerCutAfter = parseNumber(value, word);
            if (*options.powerCutAfter == 0)
                throw std::invalid_argument("simulator option '" + std::string(word) +
                                            "' needs 1 or more transactions; for a converter that never answers, "
                                            "give no-converter");
        } else if (key == "blank-flash" && !hasValue) {
            options.blankFlash = true;
        } else if (key == "raw-stream" && (value == "wrong" || value == "refused")) {
            options.rawStream = value == "wrong" ? RawStreamAnswers::Wrong : RawStreamAnswers::Refused;
        } else if (key == "devices" && hasValue) {
            const std::uint64_t devices = parseNumber(value, word);
            if (devices == 0 || devices > MostDevices)
                throw std::invalid_argument("simulator option '" + std::string(word) + "' needs 1 to " + std::to_string(MostDevices) + " devices");
            options.devices = static_cast<std::uint32_t>(devices);
        } else if (key == "chip-version" && hasValue) {
            const std::uint64_t version = parseNumber(value, word);
            if (version > 0xFFFF) throw std::invalid_argument("simulator option '" + std::string(word) + "' needs a version up to 0xFFFF");
            options.chipVersion = static_cast<std::uint16_t>(version);
        } else if (key == "endpoints" && hasValue) {
            options.endpoints = parseEndpoints(value, word);
        } else if (key == "flip" && hasValue) {
            options.flippedBits.push_back(parseFlip(value, word));
        } else {
            throw std::invalid_argument("unknown simulator option '" + std::string(word) + "' (" + std::string(Usage) +
                                        ", " + std::string(EdidSimWordsUsage) + ")");
        }
    }
    return options;
}

std::string deviceFile(const std::string& file, std::size_t index) {
    if (index == 0) return file;
    const std::filesystem::path path = platform::pathFromUtf8(file);
    std::filesystem::path own = path;
    own.replace_filename(platform::pathFromUtf8(platform::utf8FromPath(path.stem()) + "-" + std::to_string(index)));
    own += path.extension();
    return platform::utf8FromPath(own);
}

}  // namespace cv1::sim
