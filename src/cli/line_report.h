#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/line_runner.h"

namespace cv1::cli {

// The file a line's command sends to every unit, as its records name it.
struct LineFile {
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;  // of the file's bytes (CRC-32 as zip and PNG use it)
    std::string sha256;  // of the file's bytes, as sha256sum prints it
};

// How many terminal columns `text` (UTF-8) takes: the full-width forms the
// converter's messages use ("！", "？") and East Asian characters take two.
std::size_t displayColumns(const std::string& text);

LineFile describeLineFile(const std::string& name, std::span<const std::uint8_t> bytes);

// The end table: unit, model, firmware version before and after, result, the
// operator's message, seconds.
void printLineTable(std::ostream& out, const std::vector<UnitRecord>& records);

// The same as JSON for the line's records: the tool and its version, the
// command, the file sent (if any) and one record per unit. Throws InputError
// when FILE cannot be written (runLineCommand has made sure it can before
// any converter heard anything).
void writeLineReport(const std::string& path, const std::string& command, const std::optional<LineFile>& file,
                     const std::vector<UnitRecord>& records);

}  // namespace cv1::cli
