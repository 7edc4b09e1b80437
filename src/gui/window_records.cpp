/*
 * Gathers a record for each piece of converter work and passes finished ones to the keeper in
 * batches. The caller holds the record that begin() returns and gives it back to end(), which
 * completes it and queues it in ended_. keepEnded() empties that queue into keeper_, and the
 * destructor does so one last time. Without a keeper the same calls still work, but the queue is
 * dropped.
 */
#include "gui/window_records.h"

#include <cstdlib>
#include <utility>

#include "gui/advice_words.h"
#include "gui/app_state.h"
#include "platform/station_identity.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "records/record_target.h"
#include "vocabulary/model.h"

namespace cv1::gui {

WindowRecords::WindowRecords() {
    try {
        const records::RecordTarget target = records::chooseRecordTarget({}, false, std::getenv("CV1_RECORDS"));
        // For kind None keeper_ stays null and problem_ stays empty, so an empty problem() does
        // not prove that records are kept.
        if (target.kind != records::RecordTarget::Kind::None) keeper_ = std::make_unique<records::RecordKeeper>(target);
    } catch (const records::RecordStoreError& error) {
        problem_ = "The window keeps no records of its work: " + Worded(error);
    } catch (const std::exception& error) {
        problem_ = std::string("The window keeps no records of its work: ") + error.what();
    }
}

WindowRecords::~WindowRecords() {
    // Nobody is left to tell; what was not kept is lost with the window's end.
    const std::optional<std::string> untold = keepEnded(std::nullopt);
    (void)untold;
}

records::OperationRecord WindowRecords::begin(const std::string& operation, const std::string& options,
                                              const AppState& state, const std::string& versionBefore) const {
    records::OperationRecord record;
    record.started = records::recordTimeNow();
    record.station = platform::hostName();
    record.slot = state.Choice.text;
    record.operation = operation;
    record.options = options;
    if (const std::optional<Model> model = state.cells.ReportedModel.load()) record.model = modelName(*model);
    record.versionBefore = versionBefore;
    record.toolVersion = CV1_TOOL_VERSION;
    return record;
}

void WindowRecords::end(records::OperationRecord record, const DeviceResult& result, const std::string& versionNow) {
    record.ended = records::recordTimeNow();
    record.versionAfter = versionNow;
    record.result = records::recordResultOf(result.outcome);
    record.reason = result.text;
    ended_.push_back(std::move(record));
}

std::optional<std::string> WindowRecords::keepEnded(const std::optional<std::string>& versionAfter) {
    // Emptied before the keeper is checked, so the queue cannot grow without one, and a record
    // whose keep() throws is not queued again.
    std::vector<records::OperationRecord> ended = std::exchange(ended_, {});
    if (!keeper_ || ended.empty()) return std::nullopt;
    std::string text;
    for (records::OperationRecord& record : ended) {
        // One version goes to the whole batch: two records ended with "1" and "2" both become "3"
        // if "3" is passed. Without one, each keeps what end() stored.
        if (versionAfter) record.versionAfter = *versionAfter;
        try {
            keeper_->keep(record);
        } catch (const records::RecordStoreError& error) {
            text += (text.empty() ? "" : "\n") + std::string("The record of this work was not kept: ") + Worded(error);
        }
    }
    // Reached only when something had ended, and asked even if every keep() succeeded, so text can
    // be returned without a failure here.
    for (const std::string& notice : keeper_->takeNotices()) text += (text.empty() ? "" : "\n") + notice;
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace cv1::gui
