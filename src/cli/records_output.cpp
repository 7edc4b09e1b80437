#include "cli/records_output.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/line_report.h"
#include "records/record_columns.h"

namespace cv1::cli {

namespace {

using Row = std::vector<std::string>;

// A reason longer than this is cut, so that a table stays readable.
constexpr std::size_t ReasonColumnsAtMost = 60;

std::string cutTo(const std::string& text, std::size_t columns) {
    if (displayColumns(text) <= columns) return text;
    std::string cut;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string next = text.substr(i, length);
        if (displayColumns(cut + next) + 3 > columns) break;
        cut += next;
        i += length;
    }
    return cut + "...";
}

void printTable(std::ostream& out, const std::vector<Row>& rows) {
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows)
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], displayColumns(row[column]));
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            if (column + 1 < row.size()) line += std::string(widths[column] - displayColumns(row[column]) + 2, ' ');
        }
        out << line << '\n';
    }
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string percentText(std::size_t part, std::size_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", whole ? 100.0 * double(part) / double(whole) : 0.0);
    return text;
}

}  // namespace

void printRecordsTable(std::ostream& out, const std::vector<records::StoredRecord>& records) {
    if (records.empty()) {
        out << "No records.\n";
        return;
    }
    std::vector<Row> rows{{"started (UTC)", "station", "slot", "unit", "model", "before", "after", "operation",
                           "result", "reason"}};
    for (const auto& [id, record] : records)
        rows.push_back({record.started.substr(0, 19), record.station, record.slot, record.unit, record.model,
                        record.versionBefore, record.versionAfter, record.operation, records::resultWord(record.result),
                        cutTo(record.reason, ReasonColumnsAtMost)});
    printTable(out, rows);
}

void printRecordsCsv(std::ostream& out, const std::vector<records::StoredRecord>& records) {
    out << "id";
    for (const char* column : records::RecordColumns) out << ',' << column;
    out << "\r\n";
    for (const auto& [id, record] : records) {
        out << id;
        for (const std::string& value : records::recordValues(record)) out << ',' << csvField(value);
        out << "\r\n";
    }
}

void printRecordsJson(std::ostream& out, const std::vector<records::StoredRecord>& records) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, record] : records) {
        nlohmann::json item = {{"id", id}};
        const records::RecordValues values = records::recordValues(record);
        for (std::size_t i = 0; i < values.size(); ++i) item[records::RecordColumns[i]] = values[i];
        list.push_back(item);
    }
    out << list.dump(2) << '\n';
}

void printSummaryTable(std::ostream& out, const std::vector<records::YieldRow>& rows) {
    if (rows.empty()) {
        out << "No records.\n";
        return;
    }
    std::vector<Row> table{{"day (UTC)", "station", "operation", "total", "done", "failed", "declined", "yield",
                            "most frequent reasons"}};
    for (const records::YieldRow& row : rows) {
        std::string reasons;
        for (const auto& [reason, count] : row.reasons)
            reasons += (reasons.empty() ? "" : "; ") + std::to_string(count) + "x " + cutTo(reason, 40);
        table.push_back({row.day, row.station, row.operation, std::to_string(row.total), std::to_string(row.done),
                         std::to_string(row.failed), std::to_string(row.declined), percentText(row.done, row.total),
                         reasons});
    }
    printTable(out, table);
}

void printSummaryJson(std::ostream& out, const std::vector<records::YieldRow>& rows) {
    nlohmann::json list = nlohmann::json::array();
    for (const records::YieldRow& row : rows) {
        nlohmann::json reasons = nlohmann::json::array();
        for (const auto& [reason, count] : row.reasons) reasons.push_back({{"reason", reason}, {"count", count}});
        list.push_back({{"day", row.day},
                        {"station", row.station},
                        {"operation", row.operation},
                        {"total", row.total},
                        {"done", row.done},
                        {"failed", row.failed},
                        {"declined", row.declined},
                        {"reasons", reasons}});
    }
    out << list.dump(2) << '\n';
}

}  // namespace cv1::cli
