#include "firmware/hex_records.h"

#include <cstdio>
#include <numeric>

namespace cv1::firmware {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string describeCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

[[noreturn]] void refuseLine(std::size_t line, const std::string& fault) {
    throw HexFileError("line " + std::to_string(line) + ": " + fault);
}

std::string_view trimBlanks(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

HexRecord readRecord(std::string_view digits, std::size_t line) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ParseHexPairs(digits);
    } catch (const std::invalid_argument& fault) {
        refuseLine(line, fault.what());
    }
    if (bytes.size() < 5) refuseLine(line, "the record is too short (length, address, type and checksum are missing)");
    const std::size_t length = bytes[0];
    if (length > MaxRecordData)
        refuseLine(line, "the record carries " + std::to_string(length) + " data bytes, more than " +
                             std::to_string(MaxRecordData));
    if (bytes.size() != length + 5)
        refuseLine(line, "the length field says " + std::to_string(length) + " data bytes but the line holds " +
                             std::to_string(bytes.size() - 5));
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end() - 1, 0u);
    const unsigned expected = (0x100 - (sum & 0xFF)) & 0xFF;
    if (bytes.back() != expected)
        refuseLine(line, "the checksum is " + hexByte(bytes.back()) + ", should be " + hexByte(expected));

    HexRecord record;
    record.address = static_cast<std::uint16_t>((bytes[1] << 8) | bytes[2]);
    record.type = bytes[3];
    record.data.assign(bytes.begin() + 4, bytes.end() - 1);
    record.line = line;
    const bool addressRecord =
        record.type == RecordType::ExtendedSegmentAddress || record.type == RecordType::ExtendedLinearAddress;
    if (addressRecord && record.data.size() != 2)
        refuseLine(line, "an address record (type " + hexByte(record.type) + ") must carry 2 data bytes");
    return record;
}

}  // namespace

std::vector<std::uint8_t> ParseHexPairs(std::string_view digits) {
    for (char c : digits)
        if (digitValue(c) < 0) throw std::invalid_argument(describeCharacter(c) + " is not a hexadecimal digit");
    if (digits.size() % 2 != 0) throw std::invalid_argument("the record has an odd number of hexadecimal digits");
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(digitValue(digits[2 * i]) * 16 + digitValue(digits[2 * i + 1]));
    return bytes;
}

std::vector<HexRecord> ReadHexRecords(std::string_view text) {
    std::vector<HexRecord> records;
    std::size_t line = 1;
    std::size_t lastRecordLine = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        auto end = text.find_first_of("\r\n", position);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view content = trimBlanks(text.substr(position, end - position));
        if (!content.empty()) {
            if (content.front() != ':')
                refuseLine(line, "this is not an Intel HEX record (a record starts with a colon)");
            HexRecord record = readRecord(content.substr(1), line);
            if (record.type == RecordType::EndOfFile) return records;
            records.push_back(std::move(record));
            lastRecordLine = line;
        }
        // CR LF is one line end; a lone CR or LF is one too.
        position = end;
        if (text.substr(position, 2) == "\r\n")
            position += 2;
        else if (position < text.size())
            ++position;
        ++line;
    }
    // A copy that stopped half way ends at a line boundary with good records:
    // only the missing end record tells it from the whole file.
    if (lastRecordLine == 0) throw HexFileError("the file holds no Intel HEX records, not even the end-of-file record");
    refuseLine(lastRecordLine,
               "the file ends after this line without its end-of-file record (type 0x01), so it was cut short");
}

void refuseRecord(const HexRecord& record, const std::string& fault) { refuseLine(record.line, fault); }

}  // namespace cv1::firmware
