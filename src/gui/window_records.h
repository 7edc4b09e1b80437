#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/operation_record.h"
#include "vocabulary/device_result.h"

namespace cv1::records {
class RecordKeeper;
}

namespace cv1::gui {

class AppState;

// The window's record of every operation on its converter, kept where
// CV1_RECORDS names (else the user's records file), as cv1 keeps its own.
// A window is never refused for its records: a store that cannot be opened
// leaves it keeping none, and problem() says why, for the window to tell.
class WindowRecords {
public:
    WindowRecords();
    // Keeps what has ended and was not kept yet.
    ~WindowRecords();
    WindowRecords(const WindowRecords&) = delete;
    WindowRecords& operator=(const WindowRecords&) = delete;

    // What the record of `operation` knows as it begins: the time, the
    // station and slot, the model and firmware version the converter
    // reported last (`versionBefore`), and what is sent.
    records::OperationRecord begin(const std::string& operation, const std::string& options, const AppState& state,
                                   const std::string& versionBefore) const;
    // Completes `record` with `result` and `versionNow`, the version last
    // reported. It is kept at the next connection round (keepEnded), with
    // the version that round found, so that no record adds a transfer of its
    // own to the converter's work.
    void end(records::OperationRecord record, const DeviceResult& result, const std::string& versionNow);
    // Keeps the ended records, with `versionAfter` where a connection round
    // found one since. A line for the operator when one was not kept where
    // asked (waiting for the server, or lost); nothing otherwise.
    std::optional<std::string> keepEnded(const std::optional<std::string>& versionAfter);

    // Why the window keeps no records; empty when it keeps them.
    const std::string& problem() const { return problem_; }

private:
    std::unique_ptr<records::RecordKeeper> keeper_;
    std::vector<records::OperationRecord> ended_;
    std::string problem_;
};


}  // namespace cv1::gui
