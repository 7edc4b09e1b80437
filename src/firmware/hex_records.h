#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/input_error.h"

namespace cv1::firmware {

// A firmware file that cannot be used; the message names the line and the
// fault ("line 12: checksum is 0x3F, should be 0x40").
class HexFileError : public InputError {
public:
    using InputError::InputError;
};

namespace RecordType {
inline constexpr std::uint8_t Data = 0x00;
inline constexpr std::uint8_t EndOfFile = 0x01;
inline constexpr std::uint8_t ExtendedSegmentAddress = 0x02;
inline constexpr std::uint8_t ExtendedLinearAddress = 0x04;
}  // namespace RecordType

// One Intel HEX record whose digits, length and checksum have been checked.
struct HexRecord {
    std::uint8_t type = 0;
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;
    std::size_t line = 0;  // 1-based, for messages
};

// The most data bytes a record may carry (the converter's tools never wrote
// longer lines).
inline constexpr std::size_t MaxRecordData = 251;

// Turns the digits after a record's colon into bytes: pairs of hexadecimal
// digits, upper or lower case. Throws std::invalid_argument naming the fault
// (a character that is not a digit, an odd number of digits).
std::vector<std::uint8_t> ParseHexPairs(std::string_view digits);

// Every record of `text` up to the end-of-file record, in file order. Lines may
// end in CR LF, LF or CR; blank lines and blanks around a record are allowed,
// anything else refuses the whole file with a HexFileError. So does a file
// without an end-of-file record (a cut copy), naming its last record line.
std::vector<HexRecord> ReadHexRecords(std::string_view text);

// "line N: what" for faults found after reading.
[[noreturn]] void refuseRecord(const HexRecord& record, const std::string& fault);

}  // namespace cv1::firmware
