#include "cli/record_keeping.h"

#include <cstdlib>

#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

class NoRecordKeeping final : public RecordKeeping {
public:
    void keep(const records::OperationRecord&) override {}
    bool finish() override { return true; }
};

}  // namespace

// This build has no database libraries: it keeps no records, and says so when
// asked for them.
std::unique_ptr<RecordKeeping> openRecordKeeping(const GlobalOptions& options) {
    const char* environment = std::getenv("CV1_RECORDS");
    if (!options.noRecords && (!options.records.empty() || (environment && *environment)))
        throw InputError("this cv1 keeps no records (it was built without SQLite and libpq); leave out --records "
                         "and CV1_RECORDS");
    return std::make_unique<NoRecordKeeping>();
}

}  // namespace cv1::cli
