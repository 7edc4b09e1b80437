#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "operator/operator.h"

namespace cv1 {

// An operator that answers from a script instead of a person: tests and batch
// runs queue the answers, then read back what was shown. A plain OK box needs
// no queued answer; a question or a file chooser without one is an error, so a
// box nobody expected cannot pass unnoticed.
class ScriptedOperator final : public Operator, public ProgressDisplay {
public:
    struct Shown {
        Message message;
        Answer answer;
    };

    void answerNext(Answer answer);
    void chooseNext(std::optional<std::string> path);
    // A save chooser's answer with the file type picked.
    void chooseNext(std::string path, int filterIndex);

    Answer showMessage(const Message& message) override;
    std::optional<std::string> chooseFileToOpen(const FileRequest& request) override;
    std::optional<ChosenFile> chooseFileToSave(const FileRequest& request) override;
    void ShowProgress(const std::string& text, std::int32_t percent) override;

    std::vector<Shown> messages() const;
    std::vector<FileRequest> fileRequests() const;
    // Every ShowProgress call as the window would show it, with the percent.
    std::vector<std::pair<std::string, std::int32_t>> progress() const;
    std::size_t unusedAnswers() const;

private:
    std::optional<ChosenFile> choose(const FileRequest& request);

    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::deque<std::optional<ChosenFile>> paths_;
    std::vector<Shown> messages_;
    std::vector<FileRequest> fileRequests_;
    std::vector<std::pair<std::string, std::int32_t>> progress_;
};

}  // namespace cv1
