#include "cli/record_keeping.h"

#include <cstdlib>
#include <iostream>
#include <mutex>

#include "cli/advice_words.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

class KeeperRecordKeeping final : public RecordKeeping {
public:
    explicit KeeperRecordKeeping(const records::RecordTarget& target) : keeper_(target) {}

    void keep(const records::OperationRecord& record) override {
        const std::lock_guard lock(mutex_);
        try {
            keeper_.keep(record);
        } catch (const records::RecordStoreError& error) {
            lost_.push_back("the record of " + record.operation + " on " + record.slot + " was not kept: " +
                            Worded(error));
        }
    }

    bool finish() override {
        const std::lock_guard lock(mutex_);
        for (const std::string& notice : keeper_.takeNotices()) std::cerr << "cv1: " << notice << '\n';
        for (const std::string& lost : lost_) std::cerr << "cv1: " << lost << '\n';
        return lost_.empty();
    }

private:
    std::mutex mutex_;
    records::RecordKeeper keeper_;
    std::vector<std::string> lost_;
};

}  // namespace

records::RecordTarget recordTargetOf(const GlobalOptions& options) {
    return records::chooseRecordTarget(options.records, options.noRecords, std::getenv("CV1_RECORDS"));
}

std::unique_ptr<RecordKeeping> openRecordKeeping(const GlobalOptions& options) {
    const records::RecordTarget target = recordTargetOf(options);
    if (target.kind == records::RecordTarget::Kind::None) return std::make_unique<NoRecordKeeping>();
    try {
        return std::make_unique<KeeperRecordKeeping>(target);
    } catch (const records::RecordStoreError& error) {
        throw InputError(Worded(error));
    }
}

}  // namespace cv1::cli
