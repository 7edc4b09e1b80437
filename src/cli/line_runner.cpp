/*
 * Runs one piece of work on many units in parallel and gathers what each reaches into one record
 * per unit. runLine gives every unit a thread, on which runUnit calls the work with a
 * LineUnitProgress of its own. The progress calls change that unit's record through
 * LineBoard::update, which takes the shared lock, applies the change and shows the records. Once
 * the threads are joined, the records are copied out.
 */
#include "cli/line_runner.h"

#include <chrono>
#include <exception>
#include <thread>

#include "cli/advice_words.h"
#include "converter/firmware_version.h"

namespace cv1::cli {

namespace {

constexpr char NotStartedText[] = "not started: the line was stopped";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runUnit(const LineUnit& unit, const UnitWork& work, LineBoard& board, std::size_t index, std::stop_token stop) {
    // The work is not called, so the record keeps its initial result, NotStarted, and 0 seconds.
    if (stop.stop_requested()) {
        board.update(index, [](UnitRecord& record) {
            record.ended = true;
            record.message = NotStartedText;
        });
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    LineUnitProgress progress(board, index, unit);
    DeviceResult end;
    // An exception leaving a thread's function would end the whole program, so it becomes this
    // unit's result here. InputError is caught first so that it counts as refused, not failed.
    try {
        end = work(unit, progress, stop);
    } catch (const InputError& error) {
        end = DeviceResult::refused(error.what());
    } catch (const std::exception& error) {
        end = DeviceResult::failure(error.what());
    }
    const double seconds = secondsSince(start);
    // The result is set together with ended under one lock, so the display does not get an ended
    // row without its result.
    board.update(index, [&](UnitRecord& record) {
        record.ended = true;
        record.result = end.outcome;
        // A message the work showed on the way stands when its end adds none.
        if (!end.text.empty()) record.message = end.text;
        if (record.message.empty() && end.outcome == DeviceResult::Outcome::NotStarted) record.message = NotStartedText;
        record.seconds = seconds;
    });
}

}  // namespace

std::string LineUnitProgress::fileFor(const std::string& path) const {
    // An empty path stays empty; unitFilePath would make a name out of a dash and the unit.
    return path.empty() ? path : unitFilePath(path, unit_);
}

void LineUnitProgress::connected(const ConnectionChange& found) {
    if (found.notice) tell(*found.notice);
    const std::string version = VersionWord(found);
    board_.update(index_, [&](UnitRecord& record) {
        record.model = found.model ? modelName(*found.model) : "";
        record.versionBefore = version;
    });
}

std::optional<std::string> LineUnitProgress::ended(ConverterSession& session) {
    if (session.cells().DeviceNotifyState.load() != DeviceEvent::Arrived) return std::nullopt;
    // The bus is read before update takes the lock, so the other units can go on reporting
    // meanwhile.
    const std::string version = VersionWord(ReadConverter(session.bus(), BaseCaptionText));
    board_.update(index_, [&](UnitRecord& record) { record.versionAfter = version; });
    return version;
}

void LineUnitProgress::phase(const std::string& caption, std::int32_t percent) {
    board_.update(index_, [&](UnitRecord& record) {
        record.phase = caption;
        record.percent = percent;
    });
}

void LineUnitProgress::PhaseShares::ShowProgress(const std::string& caption, std::int32_t percent) {
    // Values above 100 are an end, which the unit's result tells.
    if (percent < 0 || percent > 100) return;
    // Only the unit's own thread changes its phase, so it stays as read.
    if (unit_.board_.phaseOf(unit_.index_) != caption) unit_.phase(caption);
    // A new caption with 0 thus reaches the display twice: first with -1, set by phase, then with
    // 0.
    unit_.board_.update(unit_.index_, [&](UnitRecord& record) { record.percent = percent; });
}

void LineUnitProgress::ShowProgress(const std::string& text, std::int32_t percent) {
    if (percent > 100) return;
    phase(text, percent);
}

Answer LineUnitProgress::showMessage(const Message& message) {
    board_.update(index_, [&](UnitRecord& record) { record.message = Worded(message).text; });
    return message.buttons == MessageButtons::Ok ? Answer::Ok : Answer::No;
}

LineBoard::LineBoard(const std::vector<LineUnit>& units, LineDisplay& display) : display_(display) {
    // Records stand in the order of the units and none is added later, so a unit's index stays
    // valid for the whole run.
    for (const LineUnit& unit : units) {
        UnitRecord& record = records_.emplace_back();
        record.unit = unit.bridge.text;
        record.phase = "Waiting";
    }
}

std::vector<UnitRecord> LineBoard::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

// The mutex is not recursive: called from inside an update's change or from the display, this
// would lock it a second time.
std::string LineBoard::phaseOf(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return records_[index].phase;
}

std::vector<UnitRecord> runLine(const std::vector<LineUnit>& units, const UnitWork& work, LineDisplay& display,
                                std::stop_token stop) {
    LineBoard board(units, display);
    {
        // Leaving this block joins the threads, since a jthread waits for its thread when
        // destroyed. The board therefore outlives their use of it, and the records are complete
        // when copied below. The index is captured by value because the loop goes on changing it.
        std::vector<std::jthread> threads;
        for (std::size_t index = 0; index < units.size(); ++index)
            threads.emplace_back([&, index] { runUnit(units[index], work, board, index, stop); });
    }
    return board.records();
}

const char* resultWord(DeviceResult::Outcome result) {
    using Outcome = DeviceResult::Outcome;
    switch (result) {
        case Outcome::Succeeded: return "ok";
        case Outcome::Failed:
        case Outcome::Refused: return "FAILED";
        case Outcome::Stopped:
        case Outcome::NotStarted: return "not started";
    }
    return "FAILED";
}

}  // namespace cv1::cli
