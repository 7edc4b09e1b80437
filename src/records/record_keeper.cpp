#include "records/record_keeper.h"

#include <utility>

#include "records/postgres_record_store.h"
#include "records/sqlite_record_store.h"

namespace cv1::records {

RecordKeeper::RecordKeeper(const RecordTarget& target, Waiting waiting) : target_(target) {
    switch (target_.kind) {
    case RecordTarget::Kind::None:
        return;
    case RecordTarget::Kind::Sqlite:
        local_ = std::make_unique<SqliteRecordStore>(target_.location);
        shown_ = target_.location;
        return;
    case RecordTarget::Kind::Postgres:
        shown_ = connectionShown(target_.location);
        local_ = std::make_unique<SqliteRecordStore>(defaultRecordsFile());
        if (waiting == Waiting::Leave || !reachServer()) return;
        try {
            if (const std::size_t sent = sendWaiting())
                notices_.push_back(std::to_string(sent) + " record(s) kept in " + local_->describe() +
                                   " while the records server could not be reached went to it now");
        } catch (const RecordStoreError& error) {
            noteServerProblem(error);
            server_.reset();
        }
        return;
    }
}

RecordKeeper::~RecordKeeper() = default;

void RecordKeeper::noteServerProblem(const RecordStoreError& error) {
    serverProblem_ = error.what();
    serverRemedy_ = error.remedy();
}

bool RecordKeeper::reachServer() {
    if (server_) return true;
    try {
        server_ = std::make_unique<PostgresRecordStore>(target_.location);
        return true;
    } catch (const RecordStoreError& error) {
        noteServerProblem(error);
        return false;
    }
}

std::size_t RecordKeeper::sendWaiting() {
    const std::vector<StoredRecord> waiting = local_->waitingFor(shown_);
    std::vector<OperationRecord> records;
    for (const StoredRecord& stored : waiting) records.push_back(stored.record);
    if (records.empty()) return 0;
    server_->addAll(records);
    // A record is removed only once the server has it: a crash between the
    // two sends it twice, never loses it.
    for (const StoredRecord& stored : waiting) local_->sent(stored.id);
    return waiting.size();
}

void RecordKeeper::keep(const OperationRecord& record) {
    if (target_.kind == RecordTarget::Kind::None) return;
    if (target_.kind == RecordTarget::Kind::Sqlite) {
        local_->add(record);
        return;
    }
    if (server_) {
        try {
            server_->add(record);
            return;
        } catch (const RecordStoreError& error) {
            noteServerProblem(error);
            server_.reset();
        }
    }
    local_->keepForServer(shown_, record);
    if (!toldKeptLocally_) {
        notices_.push_back(serverProblem_ + "; the records are kept in " + local_->describe() +
                           " and go to the server with the next run that reaches it, or with cv1 records sync");
        toldKeptLocally_ = true;
    }
}

std::vector<StoredRecord> RecordKeeper::list(const RecordFilter& filter) {
    if (target_.kind == RecordTarget::Kind::None) return {};
    if (target_.kind == RecordTarget::Kind::Sqlite) return local_->list(filter);
    if (!reachServer()) throw RecordStoreError(serverProblem_, serverRemedy_);
    return server_->list(filter);
}

std::size_t RecordKeeper::sync() {
    if (target_.kind != RecordTarget::Kind::Postgres) return 0;
    if (!reachServer())
        throw RecordStoreError(serverProblem_ + "; the records wait in " + local_->describe(), serverRemedy_);
    return sendWaiting();
}

std::vector<std::string> RecordKeeper::takeNotices() { return std::exchange(notices_, {}); }

std::string RecordKeeper::describe() const { return keepsNone() ? "no records" : shown_; }

}  // namespace cv1::records
