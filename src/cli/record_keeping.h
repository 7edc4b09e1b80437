#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "records/operation_record.h"
#include "records/record_target.h"

namespace cv1::cli {

// Where this run's records of converter operations go (--records,
// --no-records, CV1_RECORDS), open before any converter hears anything.
// Safe to call from the threads of a line's units.
class RecordKeeping {
public:
    virtual ~RecordKeeping() = default;
    // Keeps `record`; a record that cannot be kept anywhere is remembered for
    // finish(), so that the run does not end as if it had been kept.
    virtual void keep(const records::OperationRecord& record) = 0;
    // Tells the operator on standard error what there is to know about the
    // records (kept locally for a server, sent late, not kept at all); false
    // when a record was not kept.
    virtual bool finish() = 0;
};

// Keeps nothing: --no-records, or a build without the database libraries.
class NoRecordKeeping final : public RecordKeeping {
public:
    void keep(const records::OperationRecord&) override {}
    bool finish() override { return true; }
};

// Where the options send the records: --no-records, --records, CV1_RECORDS,
// else the default file. Throws InputError for a value that names none.
records::RecordTarget recordTargetOf(const GlobalOptions& options);

// Opens the store the options name; throws InputError for a store that
// cannot be opened, as for an output file that cannot be written.
std::unique_ptr<RecordKeeping> openRecordKeeping(const GlobalOptions& options);

}  // namespace cv1::cli
