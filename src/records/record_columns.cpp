#include "records/record_columns.h"

namespace cv1::records {

namespace {

// The text fields in the columns' order (all but the result), so that both
// directions walk one table.
template <typename Record>
auto textFieldsOf(Record& record) {
    return std::array{&record.started,   &record.ended,        &record.station,       &record.slot,
                      &record.unit,      &record.model,        &record.versionBefore, &record.versionAfter,
                      &record.operation, &record.options,      &record.inputName,     &record.inputSha256,
                      &record.imageCrc,  &record.edidChecksum, &record.edidName,      &record.reason,
                      &record.toolVersion};
}

static_assert(RecordColumns.size() == 18, "17 text fields and the result");

}  // namespace

RecordValues recordValues(const OperationRecord& record) {
    RecordValues values;
    const auto fields = textFieldsOf(record);
    for (std::size_t i = 0; i < fields.size(); ++i) values[i] = *fields[i];
    values.back() = resultWord(record.result);
    return values;
}

OperationRecord recordFromValues(const RecordValues& values) {
    OperationRecord record;
    const auto fields = textFieldsOf(record);
    for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = values[i];
    record.result = resultFromWord(values.back()).value_or(RecordResult::Failed);
    return record;
}

std::string columnList() {
    std::string list;
    for (const char* column : RecordColumns) {
        if (!list.empty()) list += ", ";
        list += column;
    }
    return list;
}

}  // namespace cv1::records
