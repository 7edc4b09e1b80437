/*
 * Renders unit records as progress lines in two ways. Both displays build their text with
 * describe, but the terminal one redraws all units in place, while the plain one appends a line
 * only when the changed unit's text differs from its last. makeLineDisplay picks by whether the
 * output accepts cursor moves.
 */
#include "cli/line_display.h"

#include "platform/terminal.h"

namespace cv1::cli {

namespace {

// A share is shown on a line of its own every tenth of the way.
std::int32_t plainPercent(std::int32_t percent) { return percent < 0 ? percent : percent / 10 * 10; }

// An ended unit shows its result and message in place of phase and share. A negative percent means
// there is no share to show.
std::string describe(const UnitRecord& record, std::int32_t percent) {
    std::string line = record.unit;
    if (!record.model.empty()) line += "  " + record.model;
    if (!record.versionBefore.empty()) line += "  " + record.versionBefore;
    if (record.ended) {
        line += std::string("  ") + resultWord(record.result);
        if (!record.message.empty()) line += ": " + record.message;
        return line;
    }
    line += "  " + record.phase;
    if (percent >= 0) line += " " + std::to_string(percent) + "%";
    return line;
}

}  // namespace

std::string unitLine(const UnitRecord& record) { return describe(record, record.percent); }

void TerminalLineDisplay::show(const std::vector<UnitRecord>& records, std::size_t) {
    // Back to the first unit's line, then every line anew.
    if (drawn_ > 0) std::fprintf(out_, "\x1b[%zuA", drawn_);
    // Each line is erased before it is rewritten, so a shorter text leaves no remains.
    for (const UnitRecord& record : records) std::fprintf(out_, "\r\x1b[2K%s\n", unitLine(record).c_str());
    drawn_ = records.size();
    std::fflush(out_);
}

void PlainLineDisplay::show(const std::vector<UnitRecord>& records, std::size_t changed) {
    shown_.resize(records.size());
    const UnitRecord& record = records[changed];
    std::string line = describe(record, plainPercent(record.percent));
    // 41% and 47% both read 40% here, so the second is not written.
    if (line == shown_[changed]) return;
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    shown_[changed] = std::move(line);
}

std::unique_ptr<LineDisplay> makeLineDisplay(std::FILE* out) {
    if (platform::acceptsCursorMoves(out)) return std::make_unique<TerminalLineDisplay>(out);
    return std::make_unique<PlainLineDisplay>(out);
}

}  // namespace cv1::cli
