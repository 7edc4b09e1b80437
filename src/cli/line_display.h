#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/line_runner.h"

namespace cv1::cli {

// One unit as its progress line shows it: unit, model, firmware version,
// phase and share done, or how it ended.
std::string unitLine(const UnitRecord& record);

// On a terminal: one line per unit, all redrawn in place on every change.
class TerminalLineDisplay final : public LineDisplay {
public:
    explicit TerminalLineDisplay(std::FILE* out) : out_(out) {}
    void show(const std::vector<UnitRecord>& records, std::size_t changed) override;

private:
    std::FILE* out_;
    std::size_t drawn_ = 0;
};

// Into a log: a line per event (a unit's converter found, a phase begun,
// every tenth of the way, its end), each prefixed with the unit.
class PlainLineDisplay final : public LineDisplay {
public:
    explicit PlainLineDisplay(std::FILE* out) : out_(out) {}
    void show(const std::vector<UnitRecord>& records, std::size_t changed) override;

private:
    std::FILE* out_;
    std::vector<std::string> shown_;  // each unit's last line, so a repeat is not written
};

// The display for `out`: in place on a terminal, a line per event elsewhere.
std::unique_ptr<LineDisplay> makeLineDisplay(std::FILE* out);

}  // namespace cv1::cli
