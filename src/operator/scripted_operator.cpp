#include "operator/scripted_operator.h"

#include <stdexcept>

namespace cv1 {

void ScriptedOperator::answerNext(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedOperator::chooseNext(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    if (path) {
        paths_.push_back(ChosenFile{std::move(*path), 0});
    } else {
        paths_.push_back(std::nullopt);
    }
}

void ScriptedOperator::chooseNext(std::string path, int filterIndex) {
    std::lock_guard lock(mutex_);
    paths_.push_back(ChosenFile{std::move(path), filterIndex});
}

Answer ScriptedOperator::showMessage(const Message& message) {
    std::lock_guard lock(mutex_);
    Answer answer = Answer::Ok;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    } else if (message.buttons != MessageButtons::Ok) {
        throw std::logic_error("no scripted answer for the question \"" + message.text + "\"");
    }
    messages_.push_back({message, answer});
    return answer;
}

std::optional<ChosenFile> ScriptedOperator::choose(const FileRequest& request) {
    std::lock_guard lock(mutex_);
    if (paths_.empty()) throw std::logic_error("no scripted file choice for \"" + request.title + "\"");
    std::optional<ChosenFile> path = std::move(paths_.front());
    paths_.pop_front();
    fileRequests_.push_back(request);
    return path;
}

std::optional<std::string> ScriptedOperator::chooseFileToOpen(const FileRequest& request) {
    std::optional<ChosenFile> chosen = choose(request);
    if (!chosen) return std::nullopt;
    return std::move(chosen->path);
}

std::optional<ChosenFile> ScriptedOperator::chooseFileToSave(const FileRequest& request) { return choose(request); }

void ScriptedOperator::ShowProgress(const std::string& text, std::int32_t percent) {
    std::lock_guard lock(mutex_);
    progress_.emplace_back(ProgressText(text, percent), percent);
}

std::vector<ScriptedOperator::Shown> ScriptedOperator::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<FileRequest> ScriptedOperator::fileRequests() const {
    std::lock_guard lock(mutex_);
    return fileRequests_;
}

std::vector<std::pair<std::string, std::int32_t>> ScriptedOperator::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::size_t ScriptedOperator::unusedAnswers() const {
    std::lock_guard lock(mutex_);
    return answers_.size() + paths_.size();
}

}  // namespace cv1
