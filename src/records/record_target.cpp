#include "records/record_target.h"

#include "platform/station_identity.h"
#include "platform/utf8_path.h"
#include "records/postgres_record_store.h"
#include "records/record_store.h"
#include "vocabulary/input_error.h"

namespace cv1::records {

namespace {

constexpr char SqlitePrefix[] = "sqlite:";

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

RecordTarget parseTarget(const std::string& value, const char* source) {
    if (startsWith(value, SqlitePrefix)) {
        const std::string path = value.substr(sizeof SqlitePrefix - 1);
        if (path.empty()) throw InputError(std::string(source) + " sqlite: needs the file's path (sqlite:PATH)");
        return {RecordTarget::Kind::Sqlite, path};
    }
    if (startsWith(value, "postgresql://") || startsWith(value, "postgres://"))
        return {RecordTarget::Kind::Postgres, value};
    throw InputError(std::string(source) + " takes sqlite:PATH or postgresql://HOST/DATABASE, not \"" + value + "\"");
}

}  // namespace

RecordTarget chooseRecordTarget(const std::string& option, bool keepNone, const char* environment) {
    if (keepNone) return {RecordTarget::Kind::None, {}};
    if (!option.empty()) {
        RecordTarget target = parseTarget(option, "--records");
        // What is on a command line can be read by every user of the
        // computer and stays in the shell's history.
        if (target.kind == RecordTarget::Kind::Postgres && connectionHasPassword(target.location))
            throw InputError("--records must not hold a password: put it into libpq's password file (~/.pgpass, "
                             "or the file PGPASSFILE names) or a service file, and leave it out of the value");
        return target;
    }
    if (environment && *environment) return parseTarget(environment, "CV1_RECORDS");
    return {RecordTarget::Kind::Sqlite, defaultRecordsFile()};
}

std::string defaultRecordsFile() {
    const std::filesystem::path folder = platform::userDataFolder();
    if (folder.empty())
        throw RecordStoreError("no folder for the records file is known (set XDG_DATA_HOME or HOME)",
                               RecordStoreError::Remedy::NameOne);
    return platform::utf8FromPath(folder / "cv1" / "records.sqlite");
}

}  // namespace cv1::records
