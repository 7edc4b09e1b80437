#include "cli/line_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "operator/device_result.h"
#include "platform/utf8_path.h"

namespace cv1::cli {

namespace {

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

constexpr std::size_t Columns = 7;
using Row = std::array<std::string, Columns>;

Row rowOf(const UnitRecord& record) {
    return {record.unit,          record.model, record.versionBefore,  record.versionAfter,
            resultWord(record.result), record.message, secondsText(record.seconds)};
}

}  // namespace

LineFile describeLineFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    return {name, bytes.size(), crc32Of(bytes)};
}

void printLineTable(std::ostream& out, const std::vector<UnitRecord>& records) {
    std::vector<Row> rows{{"unit", "model", "before", "after", "result", "message", "seconds"}};
    for (const UnitRecord& record : records) rows.push_back(rowOf(record));
    std::array<std::size_t, Columns> widths{};
    for (const Row& row : rows)
        for (std::size_t column = 0; column < Columns; ++column)
            widths[column] = std::max(widths[column], row[column].size());
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < Columns; ++column) {
            line += row[column];
            if (column + 1 < Columns) line += std::string(widths[column] - row[column].size() + 2, ' ');
        }
        out << line << '\n';
    }
}

void writeLineReport(const std::string& path, const std::string& command, const std::optional<LineFile>& file,
                     const std::vector<UnitRecord>& records) {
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
    if (file) report["file"] = {{"name", file->name}, {"size", file->size}, {"crc32", hex32(file->crc32)}};
    std::ofstream out(platform::pathFromUtf8(path), std::ios::trunc);
    out << report.dump(2) << '\n';
    out.close();
    if (!out) throw InputError("cannot write the report " + path + "; check the folder and its permissions");
}

}  // namespace cv1::cli
