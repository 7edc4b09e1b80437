#pragma once

#include <array>
#include <string>

#include "records/operation_record.h"

namespace cv1::records {

// The columns a record is stored in, in one order for every store and every
// statement, so that an insert binds and a listing reads the same fields. The
// last one holds the result's word, the others a text field each.
inline constexpr std::array<const char*, 18> RecordColumns = {
    "started",   "ended",      "station",      "slot",       "unit",          "model",
    "version_before", "version_after", "operation", "options", "input_name", "input_sha256",
    "image_crc", "edid_checksum", "edid_name", "reason",     "tool_version",  "result"};

using RecordValues = std::array<std::string, RecordColumns.size()>;

// The record's fields as text, in RecordColumns' order.
RecordValues recordValues(const OperationRecord& record);
// The record the texts of RecordColumns' order make; an unknown result word
// reads as failed.
OperationRecord recordFromValues(const RecordValues& values);

// "started, ended, ..." for a statement.
std::string columnList();

}  // namespace cv1::records
