#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "cli/console_operator.h"
#include "cli/progress_meter.h"
#include "cli/unit_progress.h"

namespace cv1::cli {

// The one converter --bridge names, on the terminal: messages and progress
// on standard error (an update's or a read's phases on a progress meter, the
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

    ProgressDisplay& phaseShares() override { return progressMeter_; }
    void ShowProgress(const std::string& text, std::int32_t percent) override { console_.ShowProgress(text, percent); }
    Answer showMessage(const Message& message) override;

    // Ends a progress meter still shown, so that what follows starts on a fresh line.
    void finish() { progressMeter_.finish(); }

private:
    std::ostream& out_;
    ConsoleOperator console_;
    ProgressMeter progressMeter_;
};

}  // namespace cv1::cli
