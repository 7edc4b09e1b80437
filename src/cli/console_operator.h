#pragma once

#include <ostream>
#include <string>

#include "operator/operator.h"

namespace cv1::cli {

// The operator seam on the command line: every message box becomes a line.
// The progress window becomes, on a terminal, a bar that is redrawn in place
// and ended when the window would hide; in a log (not a terminal), a line of
// its own whenever the text changes and at every tenth of the way, as the
// firmware progress is logged. Nobody is there to answer, so a question gets
// "no" and a file chooser is cancelled.
class ConsoleOperator final : public Operator, public ProgressDisplay {
public:
    ConsoleOperator(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

    Answer showMessage(const Message& message) override;
    std::optional<std::string> chooseFileToOpen(const FileRequest&) override { return std::nullopt; }
    std::optional<ChosenFile> chooseFileToSave(const FileRequest&) override { return std::nullopt; }
    void ShowProgress(const std::string& text, std::int32_t percent) override;

private:
    void endBar();
    void logProgress(const std::string& text, std::int32_t percent);

    std::ostream& out_;
    bool terminal_;
    std::string lastBar_;
    // The last line logged, so that a log gets no repeats.
    std::string loggedText_;
    std::int32_t loggedPercent_ = -1;
};

}  // namespace cv1::cli
