#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "cli/console_operator.h"
#include "cli/progress_line.h"
#include "cli/unit_progress.h"

namespace cv1::cli {

// The one converter --bridge names, on the terminal: messages and progress
// on standard error (an update's or a read's phases as progress lines, the
// progress window as a bar), its output on standard output.
class ConsoleUnitProgress final : public UnitProgress {
public:
    ConsoleUnitProgress(std::ostream& out, std::ostream& err, std::FILE* progressOut);

    std::string fileFor(const std::string& path) const override { return path; }
    // The connection's notice, as the window shows it in a box.
    void connected(const ConnectionChange& found) override;
    void phase(const std::string& caption, std::int32_t percent = -1) override;
    void output(const std::string& text) override;
    std::optional<std::string> ended(ConverterSession&) override { return std::nullopt; }

    ProgressDisplay& phaseShares() override { return progressLine_; }
    void ShowProgress(const std::string& text, std::int32_t percent) override { console_.ShowProgress(text, percent); }
    Answer showMessage(const Message& message) override;

    // Ends a progress line still open, so that what follows starts a line of its own.
    void finish() { progressLine_.finish(); }

private:
    std::ostream& out_;
    ConsoleOperator console_;
    ProgressLine progressLine_;
};

}  // namespace cv1::cli
