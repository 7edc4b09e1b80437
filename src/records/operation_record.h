#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vocabulary/device_result.h"

namespace cv1::records {

// How an operation on a converter ended, as its record keeps it.
enum class RecordResult { Done, Failed, Declined };

const char* resultWord(RecordResult result);
// How a record names the end of device work: input the converter refused,
// and work stopped or never begun, count as declined.
RecordResult recordResultOf(DeviceResult::Outcome outcome);
// The result a word names ("done", "failed", "declined"); nothing for another word.
std::optional<RecordResult> resultFromWord(const std::string& word);

// One operation on one converter: who, where, what, with which file, and what
// came out. Times are UTC in ISO 8601 with milliseconds
// ("2027-01-04T22:17:58.123Z"), so that their text sorts as they happened.
struct OperationRecord {
    std::string started;
    std::string ended;
    std::string station;  // the host name, or what --station says
    std::string slot;  // the bridge value, with the USB port where the bridge has one
    std::string unit;  // the operator's label for the converter (a scanned label); may be empty
    std::string model;  // empty when no converter answered
    std::string versionBefore;
    std::string versionAfter;
    std::string operation;  // "firmware update", "edid set", ...
    std::string options;  // the command's words
    std::string inputName;  // the file the operation sent, if any
    std::string inputSha256;  // of that file's bytes, lower-case hex
    std::string imageCrc;  // the firmware image's CRC-8, two hex digits, when one was built
    std::string edidChecksum;  // the written EDID's checksum byte, two hex digits
    std::string edidName;  // the written EDID's monitor name
    RecordResult result = RecordResult::Failed;
    std::string reason;  // what the operator read about the end
    std::string toolVersion;
};

// A record as a store hands it back.
struct StoredRecord {
    long long id = 0;
    OperationRecord record;
};

// Which records a listing shows; an empty field does not filter.
struct RecordFilter {
    std::string since;  // records started at or after this time (ISO 8601, a date alone is its midnight, UTC)
    std::string unit;
    std::string station;
    std::optional<RecordResult> result;
    std::string operation;
    std::size_t limit = 0;  // 0: all
};

bool matches(const RecordFilter& filter, const OperationRecord& record);

// Now as a record's time: UTC, ISO 8601 with milliseconds.
std::string recordTimeNow();

}  // namespace cv1::records
