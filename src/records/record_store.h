#pragma once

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
    using std::runtime_error::runtime_error;
};

}  // namespace cv1::records
