#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/operation_record.h"

namespace cv1::records {

// A shift's yield: the records of one day (UTC), station and operation.
struct YieldRow {
    std::string day;  // YYYY-MM-DD
    std::string station;
    std::string operation;
    std::size_t total = 0;
    std::size_t done = 0;
    std::size_t failed = 0;
    std::size_t declined = 0;
    // The reasons of the records not done, most frequent first (at most three).
    std::vector<std::pair<std::string, std::size_t>> reasons;
};

// Newest day first; within a day by station, then operation.
std::vector<YieldRow> summarize(const std::vector<StoredRecord>& records);

}  // namespace cv1::records
