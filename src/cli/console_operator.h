#pragma once

#include <ostream>
#include <string>

#include "operator/operator.h"

namespace cv1::cli {

// The operator seam on a terminal: every message box becomes a line, the
// progress window a bar that is redrawn in place and ended when the window
// would hide. Nobody is there to answer, so a question gets "no" and a file
// chooser is cancelled.
class ConsoleOperator final : public Operator, public ProgressDisplay {
public:
    explicit ConsoleOperator(std::ostream& out) : out_(out) {}

    Answer showMessage(const Message& message) override;
    std::optional<std::string> chooseFileToOpen(const FileRequest&) override { return std::nullopt; }
    std::optional<ChosenFile> chooseFileToSave(const FileRequest&) override { return std::nullopt; }
    void ShowProgress(const std::string& text, std::int32_t percent) override;

private:
    void endBar();

    std::ostream& out_;
    std::string lastBar_;
};

}  // namespace cv1::cli
