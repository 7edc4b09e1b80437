#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace cv1::test {

// Writes Intel HEX text record by record, with correct checksums unless told
// otherwise, so tests can build exactly the file a case needs.
class HexWriter {
public:
    explicit HexWriter(std::string lineEnd = "\r\n") : lineEnd_(std::move(lineEnd)) {}

    HexWriter& record(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                        static_cast<std::uint8_t>(address), type};
        bytes.insert(bytes.end(), data.begin(), data.end());
        const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
        bytes.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
        return line(":" + digits(bytes));
    }
    HexWriter& data(std::uint16_t address, const std::vector<std::uint8_t>& bytes) { return record(0x00, address, bytes); }
    HexWriter& linear(std::uint16_t upper) {
        return record(0x04, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
    }
    HexWriter& end() { return record(0x01, 0, {}); }
    // Data records of up to `perRecord` bytes for `bytes` from `address`,
    // with extended linear address records where the upper half changes.
    HexWriter& block(std::uint32_t address, const std::vector<std::uint8_t>& bytes, std::size_t perRecord = 16) {
        std::uint32_t upper = 0xFFFFFFFF;
        std::size_t i = 0;
        while (i < bytes.size()) {
            const std::uint32_t at = address + static_cast<std::uint32_t>(i);
            if ((at >> 16) != upper) linear(static_cast<std::uint16_t>(upper = at >> 16));
            // A record never crosses a 64 KiB boundary.
            const std::size_t take = std::min({perRecord, bytes.size() - i, std::size_t{0x10000 - (at & 0xFFFF)}});
            data(static_cast<std::uint16_t>(at), {bytes.begin() + i, bytes.begin() + i + take});
            i += take;
        }
        return *this;
    }
    // A line as it stands, for malformed records.
    HexWriter& line(const std::string& text) {
        text_ += text + lineEnd_;
        return *this;
    }

    const std::string& text() const { return text_; }

    static std::string digits(const std::vector<std::uint8_t>& bytes) {
        static const char hex[] = "0123456789ABCDEF";
        std::string out;
        for (std::uint8_t b : bytes) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        return out;
    }

private:
    std::string lineEnd_;
    std::string text_;
};

// Bytes that differ from their neighbours, so misplaced data shows.
inline std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

}  // namespace cv1::test
