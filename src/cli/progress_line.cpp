/*
 * Draws progress from the last caption and percent it remembers, so repeated values print nothing.
 * lineOpen_ marks a redrawn line that still lacks its newline, which finish writes.
 */
#include "cli/progress_line.h"

#include "platform/terminal.h"

namespace cv1::cli {

namespace {
constexpr int ProgressLineBarWidth = 20;
}

ProgressLine::ProgressLine(std::FILE* out) : out_(out), terminal_(platform::isTerminal(out)) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::ShowProgress(const std::string& caption, std::int32_t percent) {
    if (percent > 100) {
        finish();
        return;
    }
    if (caption != caption_) {
        finish();
        caption_ = caption;
        // Lets the new caption show a percent equal to the last one of the old caption.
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
    // 42 percent gives 42 * 20 / 100 = 8 marks and 12 spaces. The checks above keep percent within
    // 0 to 100, so neither length can be negative.
    const int filled = percent * ProgressLineBarWidth / 100;
    std::fprintf(out_, "\r%s %3d%% [%s%s]", caption_.c_str(), percent, std::string(filled, '#').c_str(),
                 std::string(ProgressLineBarWidth - filled, ' ').c_str());
    std::fflush(out_);
    lineOpen_ = true;
}

void ProgressLine::finish() {
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
}

}  // namespace cv1::cli
