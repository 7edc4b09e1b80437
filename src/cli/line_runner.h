#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/unit_progress.h"
#include "vocabulary/device_result.h"

namespace cv1::cli {

// What one unit of a line has reached, for its row of the display, the table and
// the report.
struct UnitRecord {
    std::string unit;  // the bridge value
    std::string model;  // empty until the converter answered
    std::string versionBefore;
    std::string versionAfter;  // what the converter reports once the work has ended
    std::string phase;
    std::int32_t percent = -1;  // -1: the phase has no share to show
    bool ended = false;
    DeviceResult::Outcome result = DeviceResult::Outcome::NotStarted;
    std::string message;  // what the operator is to read about the unit's end
    double seconds = 0;
};

// Where a line shows its units while they work. Called under the line's lock
// from the units' threads, one call at a time.
class LineDisplay {
public:
    virtual ~LineDisplay() = default;
    virtual void show(const std::vector<UnitRecord>& records, std::size_t changed) = 0;
};

class LineBoard;

// A unit of a line reports into its record; its files carry its name.
class LineUnitProgress final : public UnitProgress {
public:
    LineUnitProgress(LineBoard& board, std::size_t index, const LineUnit& unit)
        : board_(board), index_(index), unit_(unit), phaseShares_(*this) {}

    std::string fileFor(const std::string& path) const override;
    void connected(const ConnectionChange& found) override;
    void phase(const std::string& caption, std::int32_t percent = -1) override;
    void output(const std::string&) override {}
    // The firmware version its converter reports now (while the bridge is
    // there), for the table's "after".
    std::optional<std::string> ended(ConverterSession& session) override;

    ProgressDisplay& phaseShares() override { return phaseShares_; }
    void ShowProgress(const std::string& text, std::int32_t percent) override;
    // Nobody answers a box on a line: a question gets "no"; the text becomes
    // the unit's message.
    Answer showMessage(const Message& message) override;

private:
    // A running phase's shares: a caption the record does not show yet is
    // shown alone first, as its phase begins, and its shares follow.
    class PhaseShares final : public ProgressDisplay {
    public:
        explicit PhaseShares(LineUnitProgress& unit) : unit_(unit) {}
        void ShowProgress(const std::string& caption, std::int32_t percent) override;

    private:
        LineUnitProgress& unit_;
    };

    LineBoard& board_;
    std::size_t index_;
    const LineUnit& unit_;
    PhaseShares phaseShares_;
};

// Runs `work` on every unit at once, each on a thread of its own, and returns
// when all have ended. A unit that has not begun when `stop` is asked for is
// not started; work that has begun decides itself what stop means for it.
std::vector<UnitRecord> runLine(const std::vector<LineUnit>& units, const UnitWork& work, LineDisplay& display,
                                std::stop_token stop);

// The records of a line and the lock its units share: nothing else of theirs
// is shared.
class LineBoard {
public:
    LineBoard(const std::vector<LineUnit>& units, LineDisplay& display);

    template <typename Change>
    void update(std::size_t index, Change change) {
        std::lock_guard lock(mutex_);
        change(records_[index]);
        display_.show(records_, index);
    }
    std::vector<UnitRecord> records() const;
    // The phase unit `index` shows now.
    std::string phaseOf(std::size_t index) const;

private:
    mutable std::mutex mutex_;
    std::vector<UnitRecord> records_;
    LineDisplay& display_;
};

// The words the table and the report use for a result.
const char* resultWord(DeviceResult::Outcome result);

}  // namespace cv1::cli
