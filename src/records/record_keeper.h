#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/operation_record.h"
#include "records/record_target.h"

namespace cv1::records {

class RecordStore;
class SqliteRecordStore;
class PostgresRecordStore;

// Keeps a run's records where its target says, and loses none: a record the
// records server does not take waits in the local records file, and goes to
// the server at the next run that reaches it, or with sync(). What the
// operator should know about that is collected in notices().
class RecordKeeper {
public:
    // Whether opening for a server sends the records waiting for it: a run
    // does, so that the next run delivers them; a listing does not.
    enum class Waiting { Send, Leave };

    // Opens the target's store (for a server: the local file too). Throws
    // RecordStoreError when nothing can keep the records: the run must not
    // begin.
    explicit RecordKeeper(const RecordTarget& target, Waiting waiting = Waiting::Send);
    ~RecordKeeper();
    RecordKeeper(const RecordKeeper&) = delete;
    RecordKeeper& operator=(const RecordKeeper&) = delete;

    // Keeps `record`; throws RecordStoreError only when neither the target nor
    // the local file took it.
    void keep(const OperationRecord& record);
    // The records the target holds (a server that cannot be reached throws).
    std::vector<StoredRecord> list(const RecordFilter& filter);
    // Sends what waits for the server; the count sent. Throws when the server
    // cannot be reached.
    std::size_t sync();
    // Lines for the operator about records not kept where asked, or sent late.
    std::vector<std::string> takeNotices();
    // Where the records go, as the operator may read it.
    std::string describe() const;

    bool keepsNone() const { return target_.kind == RecordTarget::Kind::None; }

private:
    bool reachServer();
    // Keeps why the server was not reached, and what can be done about it.
    void noteServerProblem(const RecordStoreError& error);
    std::size_t sendWaiting();

    RecordTarget target_;
    std::string shown_;
    std::unique_ptr<SqliteRecordStore> local_;
    std::unique_ptr<PostgresRecordStore> server_;
    std::string serverProblem_;
    // What the operator can do about it, for the front end to word.
    RecordStoreError::Remedy serverRemedy_ = RecordStoreError::Remedy::None;
    bool toldKeptLocally_ = false;
    std::vector<std::string> notices_;
};

}  // namespace cv1::records
