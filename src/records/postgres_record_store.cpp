#include "records/postgres_record_store.h"

#include <libpq-fe.h>

#include <array>
#include <memory>

#include "records/record_columns.h"

namespace cv1::records {

namespace {

// Whoever migrates the schema holds this lock for the transaction, so that
// stations starting at once create it once.
constexpr char SchemaLockKey[] = "7516513457823081";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct OptionsDeleter {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

std::unique_ptr<PQconninfoOption, OptionsDeleter> parseConnection(const std::string& connection) {
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsDeleter> options(PQconninfoParse(connection.c_str(), &error));
    if (error) PQfreemem(error);
    return options;
}

std::string firstLine(const char* text) {
    std::string line = text ? text : "";
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) line.erase(end);
    return line;
}

}  // namespace

std::string connectionShown(const std::string& connection) {
    const auto options = parseConnection(connection);
    if (!options) return "a PostgreSQL server (its connection text cannot be read)";
    std::string shown;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (!option->val || !*option->val || std::string(option->keyword) == "password") continue;
        if (!shown.empty()) shown += ' ';
        shown += std::string(option->keyword) + "=" + option->val;
    }
    return shown.empty() ? "the default PostgreSQL server" : shown;
}

bool connectionHasPassword(const std::string& connection) {
    const auto options = parseConnection(connection);
    if (!options) return false;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
        if (std::string(option->keyword) == "password" && option->val && *option->val) return true;
    return false;
}

PostgresRecordStore::PostgresRecordStore(const std::string& connection) : shown_(connectionShown(connection)) {
    // The connection's own words come last and win; a server that does not
    // answer is given up after a few seconds rather than libpq's unlimited wait.
    const std::array<const char*, 3> keywords = {"connect_timeout", "dbname", nullptr};
    const std::array<const char*, 3> values = {"5", connection.c_str(), nullptr};
    handle_.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
    if (!server() || PQstatus(server()) != CONNECTION_OK) fail("cannot be reached");
    // The schema's "already exists" notices are no news for the operator.
    PQsetNoticeProcessor(server(), [](void*, const char*) {}, nullptr);
    execute("SET TIME ZONE 'UTC'");
    prepareSchema();
}

PostgresRecordStore::~PostgresRecordStore() = default;

void PostgresRecordStore::Closer::operator()(pg_conn* connection) const { PQfinish(connection); }

void PostgresRecordStore::fail(const std::string& doing) const {
    const std::string reason = server() ? firstLine(PQerrorMessage(server())) : "out of memory";
    throw RecordStoreError("the records server (" + shown_ + ") " + doing + (reason.empty() ? "" : ": " + reason));
}

void PostgresRecordStore::execute(const char* sql) {
    const Result result(PQexec(server(), sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("refused the records' statements");
}

void PostgresRecordStore::prepareSchema() {
    execute("BEGIN");
    execute((std::string("SELECT pg_advisory_xact_lock(") + SchemaLockKey + ")").c_str());
    execute("CREATE TABLE IF NOT EXISTS cv1_schema (version integer NOT NULL)");
    const Result found(PQexec(server(), "SELECT max(version) FROM cv1_schema"));
    if (PQresultStatus(found.get()) != PGRES_TUPLES_OK) fail("refused the records' statements");
    const int version = PQgetisnull(found.get(), 0, 0) ? 0 : std::atoi(PQgetvalue(found.get(), 0, 0));
    if (version > SchemaVersion) {
        execute("ROLLBACK");
        throw RecordStoreError("the records server (" + shown_ + ") holds records of a newer cv1 (schema " +
                               std::to_string(version) + "); use that cv1 on this station too");
    }
    if (version < 1) {
        std::string create = "CREATE TABLE cv1_records (id bigserial PRIMARY KEY";
        for (const char* column : RecordColumns) {
            const std::string name = column;
            create += ", " + name + (name == "started" || name == "ended" ? " timestamptz" : " text") + " NOT NULL";
        }
        execute((create + ")").c_str());
        execute("CREATE INDEX cv1_records_started ON cv1_records (started)");
        execute("INSERT INTO cv1_schema (version) VALUES (1)");
    }
    execute("COMMIT");
}

void PostgresRecordStore::insert(const OperationRecord& record) {
    std::string sql = "INSERT INTO cv1_records (" + columnList() + ") VALUES (";
    for (std::size_t i = 0; i < RecordColumns.size(); ++i) {
        const std::string name = RecordColumns[i];
        sql += (i ? ", $" : "$") + std::to_string(i + 1) +
               (name == "started" || name == "ended" ? "::timestamptz" : "");
    }
    sql += ")";
    const RecordValues values = recordValues(record);
    std::array<const char*, RecordColumns.size()> parameters{};
    for (std::size_t i = 0; i < values.size(); ++i) parameters[i] = values[i].c_str();
    const Result result(PQexecParams(server(), sql.c_str(), static_cast<int>(parameters.size()), nullptr,
                                     parameters.data(), nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) fail("did not take the record");
}

void PostgresRecordStore::add(const OperationRecord& record) { addAll({record}); }

void PostgresRecordStore::addAll(const std::vector<OperationRecord>& records) {
    execute("BEGIN");
    try {
        for (const OperationRecord& record : records) insert(record);
    } catch (...) {
        const Result rolledBack(PQexec(server(), "ROLLBACK"));
        throw;
    }
    execute("COMMIT");
}

std::vector<StoredRecord> PostgresRecordStore::list(const RecordFilter& filter) {
    std::string sql = "SELECT id";
    for (const char* column : RecordColumns) {
        const std::string name = column;
        sql += name == "started" || name == "ended"
                   ? ", to_char(" + name + " AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')"
                   : ", " + name;
    }
    // A bound empty text lets every record through; NULLIF keeps the time
    // conversion from seeing it.
    sql += " FROM cv1_records WHERE ($1 = '' OR started >= NULLIF($1, '')::timestamptz) AND ($2 = '' OR unit = $2)"
           " AND ($3 = '' OR station = $3) AND ($4 = '' OR result = $4) AND ($5 = '' OR operation = $5)"
           " ORDER BY started DESC, id DESC";
    const std::string limit = filter.limit ? std::to_string(filter.limit) : "";
    if (filter.limit) sql += " LIMIT $6::bigint";
    const std::string result = filter.result ? resultWord(*filter.result) : "";
    const std::array<const char*, 6> parameters = {filter.since.c_str(), filter.unit.c_str(), filter.station.c_str(),
                                                   result.c_str(), filter.operation.c_str(), limit.c_str()};
    const Result rows(PQexecParams(server(), sql.c_str(), filter.limit ? 6 : 5, nullptr, parameters.data(),
                                   nullptr, nullptr, 0));
    if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK) fail("cannot list the records");
    std::vector<StoredRecord> records;
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        RecordValues values;
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = PQgetvalue(rows.get(), row, static_cast<int>(i) + 1);
        records.push_back({std::atoll(PQgetvalue(rows.get(), row, 0)), recordFromValues(values)});
    }
    return records;
}

}  // namespace cv1::records
