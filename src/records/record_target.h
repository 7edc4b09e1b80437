#pragma once

#include <string>

namespace cv1::records {

// Where a run's records go, as --records, --no-records and CV1_RECORDS say.
struct RecordTarget {
    enum class Kind { None, Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    std::string location;  // the SQLite file, or libpq's connection text
};

// The target the options name: `option` (--records) before `environment`
// (CV1_RECORDS; null when unset) before the default file; `keepNone`
// (--no-records) wins over all. Accepted: "sqlite:PATH", "postgresql://…" or
// "postgres://…". Throws InputError for another value, and for a password
// written on the command line.
RecordTarget chooseRecordTarget(const std::string& option, bool keepNone, const char* environment);

// The default records file: records.sqlite in cv1's folder of the user's data
// folder. Throws RecordStoreError when the system names no such folder.
std::string defaultRecordsFile();

}  // namespace cv1::records
