#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "cli/line_runner.h"
#include "platform/terminal.h"

namespace cv1::cli {

// One unit as its row of the display shows it: unit, model, firmware version,
// phase and share done, or how it ended.
std::string unitRow(const UnitRecord& record);

// How many columns the terminal has now, or nothing when it does not say.
using ColumnsNow = std::function<std::optional<std::size_t>()>;

// On a terminal: one row per unit, all redrawn in place on every change.
// Each row is cut to the terminal's width (asked anew at every redraw), one
// column short of it, since a row that fills the width moves the cursor to
// the next line on some terminals: every row stays one line, and going
// back up by the number of units lands on the first again.
class TerminalLineDisplay final : public LineDisplay {
public:
    explicit TerminalLineDisplay(std::FILE* out);
    TerminalLineDisplay(std::FILE* out, ColumnsNow columns);
    void show(const std::vector<UnitRecord>& records, std::size_t changed) override;

private:
    platform::TerminalRows rows_;
    ColumnsNow columns_;
    std::size_t drawn_ = 0;
};

// Into a log: a row per event (a unit's converter found, a phase begun,
// every tenth of the way, its end), each prefixed with the unit.
class PlainLineDisplay final : public LineDisplay {
public:
    explicit PlainLineDisplay(std::FILE* out) : out_(out) {}
    void show(const std::vector<UnitRecord>& records, std::size_t changed) override;

private:
    std::FILE* out_;
    std::vector<std::string> shown_;  // each unit's last row, so a repeat is not written
};

// Draws another display on a thread of its own, so that the units never
// wait for their output: a console can take milliseconds a row, and the
// units report far more often than anyone can read. A unit's call only
// leaves its records here. With Redraw::Latest the drawing thread draws the
// newest records at most once an `interval` and what came between is never
// drawn; with Redraw::Every it draws every change in order (a log keeps
// each event). Its end draws what is still waiting.
class DrawingThread final : public LineDisplay {
public:
    enum class Redraw { Latest, Every };

    DrawingThread(std::unique_ptr<LineDisplay> display, Redraw redraw, std::chrono::milliseconds interval);
    ~DrawingThread() override;
    void show(const std::vector<UnitRecord>& records, std::size_t changed) override;

private:
    struct Change {
        std::vector<UnitRecord> records;
        std::size_t changed;
    };

    void run(std::stop_token stop);
    void drawWaiting();

    std::unique_ptr<LineDisplay> display_;
    Redraw redraw_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<Change> waiting_;
    std::jthread thread_;
};

// How often the lines on a terminal are redrawn at most.
inline constexpr std::chrono::milliseconds TerminalRedrawInterval{200};

// The display for `out`: in place on a terminal, a row per event
// elsewhere; drawn on a thread of its own either way.
std::unique_ptr<LineDisplay> makeLineDisplay(std::FILE* out);

}  // namespace cv1::cli
