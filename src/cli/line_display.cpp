#include "cli/line_display.h"

#include "cli/terminal_columns.h"

namespace cv1::cli {

namespace {

// A share is shown in a row of its own every tenth of the way.
std::int32_t plainPercent(std::int32_t percent) { return percent < 0 ? percent : percent / 10 * 10; }

std::string describe(const UnitRecord& record, std::int32_t percent) {
    std::string row = record.unit;
    if (!record.model.empty()) row += "  " + record.model;
    if (!record.versionBefore.empty()) row += "  " + record.versionBefore;
    if (record.ended) {
        row += std::string("  ") + resultWord(record.result);
        if (!record.message.empty()) row += ": " + record.message;
        return row;
    }
    row += "  " + record.phase;
    if (percent >= 0) row += " " + std::to_string(percent) + "%";
    return row;
}

}  // namespace

std::string unitRow(const UnitRecord& record) { return describe(record, record.percent); }

TerminalLineDisplay::TerminalLineDisplay(std::FILE* out)
    : TerminalLineDisplay(out, [out] { return platform::terminalColumns(out); }) {}

TerminalLineDisplay::TerminalLineDisplay(std::FILE* out, ColumnsNow columns)
    : rows_(out), columns_(std::move(columns)) {}

void TerminalLineDisplay::show(const std::vector<UnitRecord>& records, std::size_t) {
    const std::optional<std::size_t> columns = columns_();
    // Back to the first unit's row, then every row anew.
    rows_.startOfRow(drawn_);
    for (const UnitRecord& record : records) {
        const std::string row = unitRow(record);
        rows_.put(columns ? fitToColumns(row, *columns > 1 ? *columns - 1 : 1) : row);
        rows_.clearRest();
        rows_.endRow();
    }
    drawn_ = records.size();
    rows_.flush();
}

void PlainLineDisplay::show(const std::vector<UnitRecord>& records, std::size_t changed) {
    shown_.resize(records.size());
    const UnitRecord& record = records[changed];
    std::string row = describe(record, plainPercent(record.percent));
    if (row == shown_[changed]) return;
    std::fprintf(out_, "%s\n", row.c_str());
    std::fflush(out_);
    shown_[changed] = std::move(row);
}

DrawingThread::DrawingThread(std::unique_ptr<LineDisplay> display, Redraw redraw, std::chrono::milliseconds interval)
    : display_(std::move(display)), redraw_(redraw), interval_(interval),
      thread_([this](std::stop_token stop) { run(stop); }) {}

DrawingThread::~DrawingThread() {
    thread_.request_stop();
    thread_.join();
    drawWaiting();
}

void DrawingThread::show(const std::vector<UnitRecord>& records, std::size_t changed) {
    {
        std::lock_guard lock(mutex_);
        if (redraw_ == Redraw::Latest) waiting_.clear();
        waiting_.push_back({records, changed});
    }
    wake_.notify_one();
}

void DrawingThread::drawWaiting() {
    std::vector<Change> changes;
    {
        std::lock_guard lock(mutex_);
        changes.swap(waiting_);
    }
    for (const Change& change : changes) display_->show(change.records, change.changed);
}

void DrawingThread::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !waiting_.empty(); })) return;
        }
        drawWaiting();
        if (interval_.count() > 0) {
            // Nothing but the end cuts the pause short: changes meanwhile
            // wait for the next redraw.
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, stop, interval_, [] { return false; });
        }
    }
}

std::unique_ptr<LineDisplay> makeLineDisplay(std::FILE* out) {
    if (platform::isTerminal(out))
        return std::make_unique<DrawingThread>(std::make_unique<TerminalLineDisplay>(out), DrawingThread::Redraw::Latest,
                                               TerminalRedrawInterval);
    return std::make_unique<DrawingThread>(std::make_unique<PlainLineDisplay>(out), DrawingThread::Redraw::Every,
                                           std::chrono::milliseconds(0));
}

}  // namespace cv1::cli
