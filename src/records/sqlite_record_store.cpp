#include "records/sqlite_record_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "platform/utf8_path.h"
#include "records/record_columns.h"

namespace cv1::records {

namespace {

// "cv1r": marks a file as ours, so that another program's database is told
// apart from an empty new file.
constexpr int ApplicationId = 0x63763172;
// How long a writer waits for another process's transaction.
constexpr int BusyTimeoutMs = 15000;
constexpr int BusyRetryMs = 20;

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, long long value) { sqlite3_bind_int64(statement_, index, value); }
    int step() { return sqlite3_step(statement_); }
    std::string text(int column) const {
        const unsigned char* value = sqlite3_column_text(statement_, column);
        return value ? std::string(reinterpret_cast<const char*>(value),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }
    long long integer(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_ = nullptr;
};

std::string recordTableSql(const char* table, const char* extraColumn) {
    std::string sql = std::string("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY AUTOINCREMENT";
    if (extraColumn) sql += std::string(", ") + extraColumn + " TEXT NOT NULL";
    for (const char* column : RecordColumns) sql += std::string(", ") + column + " TEXT NOT NULL";
    return sql + ")";
}

std::string placeholders(std::size_t count, int first = 1) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i ? ", ?" : "?") + std::to_string(first + static_cast<int>(i));
    return text;
}

void bindRecord(Statement& statement, const OperationRecord& record, int first) {
    const RecordValues values = recordValues(record);
    for (std::size_t i = 0; i < values.size(); ++i) statement.bind(first + static_cast<int>(i), values[i]);
}

StoredRecord readRecord(const Statement& statement) {
    RecordValues values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = statement.text(static_cast<int>(i) + 1);
    return {statement.integer(0), recordFromValues(values)};
}

}  // namespace

SqliteRecordStore::SqliteRecordStore(std::string path) : path_(std::move(path)) {
    const std::filesystem::path file = platform::pathFromUtf8(path_);
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    sqlite3* opening = nullptr;
    const int opened = sqlite3_open_v2(path_.c_str(), &opening, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    handle_.reset(opening);
    if (opened != SQLITE_OK) fail("cannot be opened");
    sqlite3_busy_timeout(db(), BusyTimeoutMs);
    prepareSchema();
}

SqliteRecordStore::~SqliteRecordStore() = default;

void SqliteRecordStore::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

void SqliteRecordStore::fail(const std::string& doing) const {
    const std::string reason = db() ? sqlite3_errmsg(db()) : "out of memory";
    throw RecordStoreError("the records file " + path_ + " " + doing + " (" + reason + ")",
                           RecordStoreError::Remedy::NameAnother);
}

void SqliteRecordStore::execute(const std::string& sql) {
    if (sqlite3_exec(db(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail("cannot be used");
}

void SqliteRecordStore::prepareSchema() {
    // WAL lets readers and one writer work at once; FULL makes a committed
    // record survive a power cut. Switching to WAL needs the file to
    // itself, which the busy timeout waits for.
    // SQLite answers this one with "locked" at once, without the busy
    // timeout, while another process creates the file or switches it itself;
    // it is asked again until that is done.
    for (int waited = 0;; waited += BusyRetryMs) {
        Statement mode(db(), "PRAGMA journal_mode=WAL");
        const int status = mode.ok() ? mode.step() : sqlite3_errcode(db());
        if (status == SQLITE_ROW) break;
        const bool busy = status == SQLITE_BUSY || status == SQLITE_LOCKED;
        if (!busy) fail("is not a records file");
        if (waited >= BusyTimeoutMs) fail("stayed locked by another program");
        sqlite3_sleep(BusyRetryMs);
    }
    execute("PRAGMA synchronous=FULL");
    execute("BEGIN IMMEDIATE");
    long long id = 0;
    long long version = 0;
    bool empty = false;
    {
        Statement idQuery(db(), "PRAGMA application_id");
        Statement versionQuery(db(), "PRAGMA user_version");
        Statement tableQuery(db(), "SELECT count(*) FROM sqlite_master");
        if (!idQuery.ok() || !versionQuery.ok() || !tableQuery.ok() || idQuery.step() != SQLITE_ROW ||
            versionQuery.step() != SQLITE_ROW || tableQuery.step() != SQLITE_ROW) {
            sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
            fail("is not a records file");
        }
        id = idQuery.integer(0);
        version = versionQuery.integer(0);
        empty = tableQuery.integer(0) == 0;
    }
    if (id != ApplicationId && !(id == 0 && empty)) {
        sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw RecordStoreError("the records file " + path_ + " is a database of another program",
                               RecordStoreError::Remedy::NameAnotherFile);
    }
    if (version > SchemaVersion) {
        sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw RecordStoreError("the records file " + path_ + " was written by a newer cv1 (schema " +
                                   std::to_string(version) + ")",
                               RecordStoreError::Remedy::UseNewerOrNameAnother);
    }
    // Each step takes the schema one version further; a new file takes all.
    if (version < 1) {
        execute(recordTableSql("records", nullptr));
        execute("CREATE INDEX records_started ON records (started)");
        execute(recordTableSql("outbox", "target"));
    }
    execute("PRAGMA application_id=" + std::to_string(ApplicationId));
    execute("PRAGMA user_version=" + std::to_string(SchemaVersion));
    execute("COMMIT");
}

void SqliteRecordStore::add(const OperationRecord& record) {
    Statement insert(db(), "INSERT INTO records (" + columnList() + ") VALUES (" +
                              placeholders(RecordColumns.size()) + ")");
    if (!insert.ok()) fail("cannot take a record");
    bindRecord(insert, record, 1);
    if (insert.step() != SQLITE_DONE) fail("cannot take a record");
}

std::vector<StoredRecord> SqliteRecordStore::list(const RecordFilter& filter) {
    Statement query(db(), "SELECT id, " + columnList() +
                             " FROM records WHERE (?1 = '' OR started >= ?1) AND (?2 = '' OR unit = ?2)"
                             " AND (?3 = '' OR station = ?3) AND (?4 = '' OR result = ?4)"
                             " AND (?5 = '' OR operation = ?5) ORDER BY started DESC, id DESC LIMIT ?6");
    if (!query.ok()) fail("cannot be read");
    query.bind(1, filter.since);
    query.bind(2, filter.unit);
    query.bind(3, filter.station);
    query.bind(4, filter.result ? std::string(resultWord(*filter.result)) : std::string());
    query.bind(5, filter.operation);
    query.bind(6, filter.limit ? static_cast<long long>(filter.limit) : -1LL);
    std::vector<StoredRecord> records;
    int status = SQLITE_ROW;
    while ((status = query.step()) == SQLITE_ROW) records.push_back(readRecord(query));
    if (status != SQLITE_DONE) fail("cannot be read");
    return records;
}

void SqliteRecordStore::keepForServer(const std::string& target, const OperationRecord& record) {
    Statement insert(db(), "INSERT INTO outbox (target, " + columnList() + ") VALUES (?1, " +
                              placeholders(RecordColumns.size(), 2) + ")");
    if (!insert.ok()) fail("cannot keep a record");
    insert.bind(1, target);
    bindRecord(insert, record, 2);
    if (insert.step() != SQLITE_DONE) fail("cannot keep a record");
}

std::vector<StoredRecord> SqliteRecordStore::waitingFor(const std::string& target) {
    Statement query(db(), "SELECT id, " + columnList() + " FROM outbox WHERE target = ?1 ORDER BY id");
    if (!query.ok()) fail("cannot be read");
    query.bind(1, target);
    std::vector<StoredRecord> records;
    int status = SQLITE_ROW;
    while ((status = query.step()) == SQLITE_ROW) records.push_back(readRecord(query));
    if (status != SQLITE_DONE) fail("cannot be read");
    return records;
}

void SqliteRecordStore::sent(long long id) {
    Statement remove(db(), "DELETE FROM outbox WHERE id = ?1");
    if (!remove.ok()) fail("cannot be written");
    remove.bind(1, id);
    if (remove.step() != SQLITE_DONE) fail("cannot be written");
}

}  // namespace cv1::records
