// Any text as a firmware file, built into both image forms. An accepted file
// must give images whose data bytes are exactly those its records carry, read
// here line by line on their own, without the parser under test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "firmware/crc8.h"
#include "firmware/firmware_images.h"
#include "fuzz_check.h"

namespace {

using cv1::firmware::FirmwareImage;

struct Record {
    std::uint8_t type;
    std::uint16_t address;
    std::vector<std::uint8_t> data;
};

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The records of a file the parser accepted, up to the end-of-file record.
// Every record line must decode and carry a correct checksum, and the
// end-of-file record must be there (a file cut short is refused), or the
// parser accepted what it should have refused.
std::vector<Record> recordsOf(std::string_view text) {
    std::vector<Record> records;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty()) continue;
        FUZZ_CHECK(line.front() == ':');
        line.remove_prefix(1);
        FUZZ_CHECK(line.size() % 2 == 0 && line.size() >= 10);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < line.size(); i += 2) {
            const int high = digit(line[i]);
            const int low = digit(line[i + 1]);
            FUZZ_CHECK(high >= 0 && low >= 0);
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
        std::uint8_t sum = 0;
        for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
        FUZZ_CHECK(sum == 0);
        FUZZ_CHECK(bytes[0] + 5u == bytes.size());
        Record record{bytes[3], static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]),
                      std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end() - 1)};
        if (record.type == 0x01) return records;
        records.push_back(std::move(record));
    }
    FUZZ_CHECK(!"accepted without an end-of-file record");
    return records;
}

void checkSplitImage(const std::vector<Record>& records, const FirmwareImage& image) {
    std::map<std::size_t, std::uint8_t> expected;  // later records overwrite earlier ones
    std::size_t upper = 0;
    std::size_t end = 0;  // an empty data record still reaches its address
    for (const Record& record : records) {
        if (record.type == 0x04) upper = static_cast<std::size_t>(record.data.at(0) << 8 | record.data.at(1)) << 16;
        if (record.type == 0x02) FUZZ_CHECK(record.data.at(0) == 0 && record.data.at(1) == 0);
        if (record.type != 0x00) continue;
        for (std::size_t i = 0; i < record.data.size(); ++i) expected[upper + record.address + i] = record.data[i];
        end = std::max(end, upper + record.address + record.data.size());
    }
    FUZZ_CHECK(end > 0);
    FUZZ_CHECK(image.size() <= cv1::firmware::SplitEraseSize);
    FUZZ_CHECK(image.size() == end);
    for (std::size_t address = 0; address < image.size(); ++address) {
        const auto found = expected.find(address);
        FUZZ_CHECK(image[address] == (found == expected.end() ? 0xFF : found->second));
    }
}

void checkEmulatorImage(const std::vector<Record>& records, const FirmwareImage& image) {
    std::vector<std::uint8_t> packed;
    for (const Record& record : records)
        if (record.type == 0x00) packed.insert(packed.end(), record.data.begin(), record.data.end());
    constexpr std::size_t trailer = 0xFFE0;
    // Every data byte survives: the last one lands at the trailer.
    FUZZ_CHECK(!packed.empty() && packed.size() <= trailer + 1);
    FUZZ_CHECK(image.size() == cv1::firmware::EmulatorImageSize);
    FUZZ_CHECK(image.back() == cv1::firmware::Crc8(std::span(image).first(image.size() - 1)));
    const std::size_t last = packed.size() - 1;
    FUZZ_CHECK(std::equal(packed.begin(), packed.end() - 1, image.begin()));
    FUZZ_CHECK(image[trailer] == packed[last]);
    FUZZ_CHECK(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(last), image.begin() + trailer,
                           [](std::uint8_t b) { return b == 0xFF; }));
}

template <typename Build>
std::optional<FirmwareImage> tryBuild(Build build) {
    try {
        return build();
    } catch (const cv1::firmware::HexFileError&) {
        return std::nullopt;  // a refusal must come as this error and nothing else
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto split = tryBuild([&] { return cv1::firmware::BuildSplitImage(text); }))
        checkSplitImage(recordsOf(text), *split);
    if (const auto emulator = tryBuild([&] { return cv1::firmware::BuildEmulatorImage(text); }))
        checkEmulatorImage(recordsOf(text), *emulator);
    return 0;
}
