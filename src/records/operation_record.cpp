#include "records/operation_record.h"

namespace cv1::records {

const char* resultWord(RecordResult result) {
    switch (result) {
    case RecordResult::Done:
        return "done";
    case RecordResult::Failed:
        return "failed";
    case RecordResult::Declined:
        return "declined";
    }
    return "failed";
}

std::optional<RecordResult> resultFromWord(const std::string& word) {
    for (RecordResult result : {RecordResult::Done, RecordResult::Failed, RecordResult::Declined})
        if (word == resultWord(result)) return result;
    return std::nullopt;
}

bool matches(const RecordFilter& filter, const OperationRecord& record) {
    if (!filter.since.empty() && record.started < filter.since) return false;
    if (!filter.unit.empty() && record.unit != filter.unit) return false;
    if (!filter.station.empty() && record.station != filter.station) return false;
    if (filter.result && record.result != *filter.result) return false;
    if (!filter.operation.empty() && record.operation != filter.operation) return false;
    return true;
}

}  // namespace cv1::records
