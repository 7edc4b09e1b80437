/*
 * Turns the records of a line into a padded text table for the terminal and a JSON report for a
 * file. Both start from the same UnitRecord list and take their result words from resultWord, so
 * the two agree. The table is made in two passes: cells are first measured in terminal columns,
 * then rows are padded to those widths.
 */
#include "cli/line_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/output_file_check.h"
#include "records/sent_content.h"
#include "records/sha256.h"
#include "vocabulary/device_result.h"

namespace cv1::cli {

namespace {


std::string secondsText(double seconds) {
    char text[32];
    // 12.34 is shown as "12.3"; the report gets the number itself, unrounded.
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}


constexpr std::size_t Columns = 7;
// Counts from 0 in the order that rowOf and the header row share; moving a column means changing
// all three.
constexpr std::size_t MessageColumn = 5;
// The message column is as wide as its messages up to this; a longer message
// runs on past it in its own row alone, so that one long reason does not
// push every row's seconds off the screen.
constexpr std::size_t MessageColumnsAtMost = 48;
using Row = std::array<std::string, Columns>;

Row rowOf(const UnitRecord& record) {
    return {record.unit,          record.model, record.versionBefore,  record.versionAfter,
            resultWord(record.result), record.message, secondsText(record.seconds)};
}

}  // namespace

std::size_t displayColumns(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The lead byte keeps 5, 4 or 3 payload bits for lengths 2, 3 and 4. "！" is EF BC 81: 0xEF
        // gives 0xF, the next two bytes make it 0x3FC and then 0xFF01, which lies in a wide range
        // and counts 2.
        std::uint32_t point = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        // A sequence cut off at the end of the text is decoded from the bytes it has, without
        // reading past them.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        const bool wide = (point >= 0x1100 && point <= 0x115F) || (point >= 0x2E80 && point <= 0xA4CF) ||
                          (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
                          (point >= 0xFE30 && point <= 0xFE4F) || (point >= 0xFF00 && point <= 0xFF60) ||
                          (point >= 0xFFE0 && point <= 0xFFE6);
        columns += wide ? 2 : 1;
        i += length;
    }
    return columns;
}

LineFile describeLineFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    return {name, bytes.size(), records::crc32Of(bytes), records::sha256Hex(bytes)};
}

void printLineTable(std::ostream& out, const std::vector<UnitRecord>& records) {
    std::vector<Row> rows{{"unit", "model", "before", "after", "result", "message", "seconds"}};
    for (const UnitRecord& record : records) rows.push_back(rowOf(record));
    std::array<std::size_t, Columns> widths{};
    for (const Row& row : rows)
        for (std::size_t column = 0; column < Columns; ++column)
            widths[column] = std::max(widths[column], displayColumns(row[column]));
    widths[MessageColumn] = std::min(widths[MessageColumn], MessageColumnsAtMost);
    for (const Row& row : rows) {
        std::string text;
        for (std::size_t column = 0; column < Columns; ++column) {
            text += row[column];
            const std::size_t shown = displayColumns(row[column]);
            // With a width of 9, "unit" gets 9 - 4 + 2 = 7 spaces. A 60-column message under the
            // cap of 48 gets 2; without the min the unsigned subtraction would wrap to a huge
            // count. The last column gets no padding.
            if (column + 1 < Columns) text += std::string(widths[column] - std::min(shown, widths[column]) + 2, ' ');
        }
        out << text << '\n';
    }
}

void writeLineReport(const std::string& path, const std::string& command, const std::optional<LineFile>& file,
                     const std::vector<UnitRecord>& records) {
    // Made an array explicitly, so that a line without records gives [] and not null.
    nlohmann::json units = nlohmann::json::array();
    for (const UnitRecord& record : records)
        units.push_back({{"unit", record.unit},
                         {"model", record.model},
                         {"versionBefore", record.versionBefore},
                         {"versionAfter", record.versionAfter},
                         {"result", resultWord(record.result)},
                         {"message", record.message},
                         {"seconds", record.seconds}});
    nlohmann::json report = {{"tool", "cv1"}, {"toolVersion", CV1_TOOL_VERSION}, {"command", command}, {"units", units}};
    // The key is left out when no file was sent. The CRC goes in as text of eight digits: 0x1A2B
    // becomes "00001A2B".
    if (file) report["file"] = {{"name", file->name}, {"size", file->size}, {"crc32", hex32(file->crc32)}};
    const std::string text = report.dump(2) + '\n';
    writeOutput(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace cv1::cli
