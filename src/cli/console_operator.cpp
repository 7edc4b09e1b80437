#include "cli/console_operator.h"

#include <algorithm>

#include "cli/advice_words.h"

namespace cv1::cli {

namespace {
constexpr int OperatorBarWidth = 25;
}

void ConsoleOperator::endBar() {
    if (lastBar_.empty()) return;
    out_ << '\n';
    lastBar_.clear();
}

Answer ConsoleOperator::showMessage(const Message& message) {
    endBar();
    out_ << Worded(message).text << '\n' << std::flush;
    switch (message.buttons) {
        case MessageButtons::Ok: return Answer::Ok;
        case MessageButtons::OkCancel: return Answer::Cancel;
        default: return Answer::No;
    }
}

void ConsoleOperator::logProgress(const std::string& text, std::int32_t percent) {
    const bool sameTenth = text == loggedText_ && percent / 10 <= loggedPercent_ / 10;
    if (sameTenth) return;
    out_ << ProgressText(text, percent) << '\n' << std::flush;
    loggedText_ = text;
    loggedPercent_ = percent;
}

void ConsoleOperator::ShowProgress(const std::string& text, std::int32_t percent) {
    if (percent > 100) {
        endBar();
        loggedText_.clear();
        loggedPercent_ = -1;
        return;
    }
    if (!terminal_) {
        logProgress(text, std::max(percent, 0));
        return;
    }
    const int filled = std::clamp(percent, 0, 100) * OperatorBarWidth / 100;
    const std::string bar = ProgressText(text, percent) + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(OperatorBarWidth - filled), ' ') + "]";
    if (bar == lastBar_) return;
    // Blanks wipe what is left of a longer line drawn before.
    const std::size_t wipe = lastBar_.size() > bar.size() ? lastBar_.size() - bar.size() : 0;
    out_ << '\r' << bar << std::string(wipe, ' ') << std::flush;
    lastBar_ = bar;
}

}  // namespace cv1::cli
