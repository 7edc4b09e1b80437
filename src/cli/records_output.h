#pragma once

#include <ostream>
#include <vector>

#include "records/operation_record.h"
#include "records/record_summary.h"

namespace cv1::cli {

// The records as the operator reads them: newest first, one line each.
void printRecordsTable(std::ostream& out, const std::vector<records::StoredRecord>& records);
// Every field of every record, for a spreadsheet (RFC 4180: a header line,
// fields with a comma, quote or line break in double quotes).
void printRecordsCsv(std::ostream& out, const std::vector<records::StoredRecord>& records);
// Every field of every record as a JSON array.
void printRecordsJson(std::ostream& out, const std::vector<records::StoredRecord>& records);

// The yield per day, station and operation.
void printSummaryTable(std::ostream& out, const std::vector<records::YieldRow>& rows);
void printSummaryJson(std::ostream& out, const std::vector<records::YieldRow>& rows);

}  // namespace cv1::cli
