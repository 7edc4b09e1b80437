#include "records/record_summary.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace cv1::records {

namespace {

constexpr std::size_t ReasonsShown = 3;

}  // namespace

std::vector<YieldRow> summarize(const std::vector<StoredRecord>& records) {
    using Key = std::tuple<std::string, std::string, std::string>;
    std::map<Key, YieldRow> rows;
    std::map<Key, std::map<std::string, std::size_t>> reasons;
    for (const StoredRecord& stored : records) {
        const OperationRecord& record = stored.record;
        const Key key{record.started.substr(0, 10), record.station, record.operation};
        YieldRow& row = rows[key];
        row.day = std::get<0>(key);
        row.station = record.station;
        row.operation = record.operation;
        ++row.total;
        switch (record.result) {
        case RecordResult::Done:
            ++row.done;
            continue;
        case RecordResult::Failed:
            ++row.failed;
            break;
        case RecordResult::Declined:
            ++row.declined;
            break;
        }
        ++reasons[key][record.reason.empty() ? "(no reason given)" : record.reason];
    }
    std::vector<YieldRow> summary;
    for (auto& [key, row] : rows) {
        for (const auto& counted : reasons[key]) row.reasons.push_back(counted);
        std::stable_sort(row.reasons.begin(), row.reasons.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        if (row.reasons.size() > ReasonsShown) row.reasons.resize(ReasonsShown);
        summary.push_back(std::move(row));
    }
    std::stable_sort(summary.begin(), summary.end(),
                     [](const YieldRow& a, const YieldRow& b) { return a.day > b.day; });
    return summary;
}

}  // namespace cv1::records
