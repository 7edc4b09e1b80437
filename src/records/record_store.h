#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "records/operation_record.h"

namespace cv1::records {

// Where records are kept. Every method throws RecordStoreError when the store
// cannot do it, with a sentence for the operator that never holds a password.
class RecordStore {
public:
    virtual ~RecordStore() = default;
    // Keeps `record`; when this returns, the record is stored for good.
    virtual void add(const OperationRecord& record) = 0;
    // The records `filter` lets through, newest first.
    virtual std::vector<StoredRecord> list(const RecordFilter& filter) = 0;
    // The store as the operator may read it: a file's path, or a server's
    // connection text without its password.
    virtual std::string describe() const = 0;
};

class RecordStoreError : public std::runtime_error {
public:
    // Where the way on is to name another records target, which each front
    // end does its own way (cv1 with --records and --no-records, the window
    // with CV1_RECORDS), the error says so; what() ends where those words go
    // on.
    enum class Remedy {
        None,
        NameOne,                // no records file is known: name one, or keep none
        NameAnother,            // the records file cannot be used: name another, or keep none
        NameAnotherFile,        // the file belongs to another program: name another
        UseNewerOrNameAnother,  // a newer program wrote the file: use it, or name another file
    };

    explicit RecordStoreError(const std::string& problem, Remedy remedy = Remedy::None)
        : std::runtime_error(problem), remedy_(remedy) {}
    Remedy remedy() const { return remedy_; }

private:
    Remedy remedy_;
};

}  // namespace cv1::records
