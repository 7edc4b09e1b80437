#include "records/operation_record.h"

#include <chrono>
#include <cstdio>
#include <ctime>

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

RecordResult recordResultOf(DeviceResult::Outcome outcome) {
    switch (outcome) {
    case DeviceResult::Outcome::Succeeded:
        return RecordResult::Done;
    case DeviceResult::Outcome::Failed:
        return RecordResult::Failed;
    case DeviceResult::Outcome::Refused:
    case DeviceResult::Outcome::Stopped:
    case DeviceResult::Outcome::NotStarted:
        return RecordResult::Declined;
    }
    return RecordResult::Failed;
}

bool matches(const RecordFilter& filter, const OperationRecord& record) {
    if (!filter.since.empty() && record.started < filter.since) return false;
    if (!filter.unit.empty() && record.unit != filter.unit) return false;
    if (!filter.station.empty() && record.station != filter.station) return false;
    if (filter.result && record.result != *filter.result) return false;
    if (!filter.operation.empty() && record.operation != filter.operation) return false;
    return true;
}

std::string recordTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    // Room for any int the fields could hold, not only for real dates.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}


}  // namespace cv1::records
