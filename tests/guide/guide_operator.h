#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "operator/operator.h"

namespace cv1::guide {

// The operator of a guide scene. File choosers take the scene's files in
// order; the one message the scene pictures is shown as a real box (after
// `onPictured` has been told its title; a box whose text starts with the
// scene's), every other message is answered at
// once as an operator going on would (OK, or "Yes" to a question).
class GuideOperator final : public Operator {
public:
    using Pictured = std::function<void(const std::string& title)>;

    GuideOperator(Operator& screen, std::string programName) : screen_(screen), programName_(std::move(programName)) {}

    void giveFiles(const std::vector<std::string>& paths) { files_.assign(paths.begin(), paths.end()); }
    void pictureMessage(std::string text, Pictured onPictured) {
        pictured_ = std::move(text);
        onPictured_ = std::move(onPictured);
    }
    // True once a message with this text came up.
    bool saw(const std::string& text) const;

    Answer showMessage(const Message& message) override;
    std::optional<std::string> chooseFileToOpen(const FileRequest& request) override;
    std::optional<ChosenFile> chooseFileToSave(const FileRequest& request) override;

private:
    std::optional<std::string> nextFile(const FileRequest& request);

    Operator& screen_;
    std::string programName_;
    std::deque<std::string> files_;
    std::string pictured_;
    Pictured onPictured_;
    std::vector<std::string> seen_;
};

}  // namespace cv1::guide
