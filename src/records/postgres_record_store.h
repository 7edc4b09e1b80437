#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/record_store.h"

struct pg_conn;

namespace cv1::records {

// Records on a PostgreSQL server that the stations of a line share. The
// connection text is libpq's (a postgresql:// URI or key=value words); the
// password comes from libpq's password file or service file, never from here.
// Each record is one transaction; the schema is created and migrated by
// version, under a lock, so that stations starting at once do not collide.
class PostgresRecordStore final : public RecordStore {
public:
    // Connects; throws RecordStoreError when the server cannot be reached or
    // its schema is not one this program can use.
    explicit PostgresRecordStore(const std::string& connection);
    ~PostgresRecordStore() override;
    PostgresRecordStore(const PostgresRecordStore&) = delete;
    PostgresRecordStore& operator=(const PostgresRecordStore&) = delete;

    void add(const OperationRecord& record) override;
    // Stores every one of `records` in one transaction: all or none.
    void addAll(const std::vector<OperationRecord>& records);
    std::vector<StoredRecord> list(const RecordFilter& filter) override;
    std::string describe() const override { return shown_; }

    static constexpr int SchemaVersion = 1;

private:
    void execute(const char* sql);
    void insert(const OperationRecord& record);
    void prepareSchema();
    [[noreturn]] void fail(const std::string& doing) const;

    std::string shown_;
    struct Closer {
        void operator()(pg_conn* connection) const;
    };
    pg_conn* server() const { return handle_.get(); }

    std::unique_ptr<pg_conn, Closer> handle_;  // closed also when connecting throws
};

// `connection` as the operator may read it: its words without the password.
std::string connectionShown(const std::string& connection);
// True when `connection` carries a password itself.
bool connectionHasPassword(const std::string& connection);

}  // namespace cv1::records
