#include "cli/progress_meter.h"

#include "cli/terminal_columns.h"

namespace cv1::cli {

namespace {
constexpr int MeterBarWidth = 20;
}

ProgressMeter::ProgressMeter(std::FILE* out)
    : ProgressMeter(out, platform::isTerminal(out), [out] { return platform::terminalColumns(out); },
                   [] { return std::chrono::steady_clock::now(); }) {}

ProgressMeter::ProgressMeter(std::FILE* out, bool terminal, ColumnsNow columns, Now now)
    : out_(out), terminal_(terminal), columns_(std::move(columns)), now_(std::move(now)), rows_(out) {}

ProgressMeter::~ProgressMeter() { finish(); }

void ProgressMeter::ShowProgress(const std::string& caption, std::int32_t percent) {
    if (percent > 100) {
        finish();
        return;
    }
    if (caption != caption_) {
        finish();
        caption_ = caption;
        shown_ = -1;
    }
    if (percent < 0 || percent == shown_) return;
    // A log gets a line every tenth of the way, a terminal every step.
    if (!terminal_ && percent % 10 != 0) return;
    shown_ = percent;
    if (!terminal_) {
        std::fprintf(out_, "%s %d%%\n", caption_.c_str(), percent);
        std::fflush(out_);
        return;
    }
    const auto now = now_();
    if (showing_ && percent != 100 && now - drawnAt_ < RedrawInterval) {
        waiting_ = percent;
        return;
    }
    drawnAt_ = now;
    draw(percent);
}

void ProgressMeter::draw(std::int32_t percent) {
    waiting_.reset();
    const int filled = percent * MeterBarWidth / 100;
    char share[8];
    std::snprintf(share, sizeof share, "%3d%%", percent);
    const std::string line = caption_ + " " + share + " [" + std::string(filled, '#') +
                             std::string(MeterBarWidth - filled, ' ') + "]";
    const std::optional<std::size_t> columns = columns_();
    rows_.startOfRow(0);
    rows_.put(columns ? fitToColumns(line, *columns > 1 ? *columns - 1 : 1) : line);
    rows_.clearRest();
    rows_.flush();
    showing_ = true;
}

void ProgressMeter::finish() {
    if (!showing_) return;
    if (waiting_) draw(*waiting_);
    rows_.endRow();
    rows_.flush();
    showing_ = false;
}

}  // namespace cv1::cli
