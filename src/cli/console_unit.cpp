#include "cli/console_unit.h"

#include "platform/terminal.h"

namespace cv1::cli {

ConsoleUnitProgress::ConsoleUnitProgress(std::ostream& out, std::ostream& err, std::FILE* progressOut)
    : out_(out), console_(err, platform::isTerminal(progressOut)), progressMeter_(progressOut) {}

void ConsoleUnitProgress::connected(const ConnectionChange& found) {
    if (found.notice) console_.tell(*found.notice);
}

void ConsoleUnitProgress::phase(const std::string& caption, std::int32_t percent) {
    progressMeter_.ShowProgress(caption, percent);
}

void ConsoleUnitProgress::output(const std::string& text) {
    progressMeter_.finish();
    out_ << text << std::flush;
}

Answer ConsoleUnitProgress::showMessage(const Message& message) {
    progressMeter_.finish();
    return console_.showMessage(message);
}

}  // namespace cv1::cli
