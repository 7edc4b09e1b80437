#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/record_store.h"

struct sqlite3;

namespace cv1::records {

// Records in an SQLite file. Many processes may write at once: the file is in
// WAL mode and a writer waits for another's transaction to end. The schema is
// created on first use and migrated by version; a file that is damaged, of
// another program, or of a newer schema is refused with RecordStoreError.
// Records bound for a server that could not be reached wait in the same file
// (its outbox) until they are sent.
class SqliteRecordStore final : public RecordStore {
public:
    // Opens or creates `path` (and its folder).
    explicit SqliteRecordStore(std::string path);
    ~SqliteRecordStore() override;
    SqliteRecordStore(const SqliteRecordStore&) = delete;
    SqliteRecordStore& operator=(const SqliteRecordStore&) = delete;

    void add(const OperationRecord& record) override;
    std::vector<StoredRecord> list(const RecordFilter& filter) override;
    std::string describe() const override { return path_; }

    // The outbox: records for the server `target` names (its connection text
    // without a password), oldest first.
    void keepForServer(const std::string& target, const OperationRecord& record);
    std::vector<StoredRecord> waitingFor(const std::string& target);
    void sent(long long id);

    // The schema version this program writes.
    static constexpr int SchemaVersion = 1;

private:
    void execute(const std::string& sql);
    void prepareSchema();
    [[noreturn]] void fail(const std::string& doing) const;

    std::string path_;
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    sqlite3* db() const { return handle_.get(); }

    std::unique_ptr<sqlite3, Closer> handle_;  // closed also when opening throws
};

}  // namespace cv1::records
