#include "guide_operator.h"

#include <algorithm>
#include <cstdio>

namespace cv1::guide {

bool GuideOperator::saw(const std::string& text) const {
    return std::find(seen_.begin(), seen_.end(), text) != seen_.end();
}

Answer GuideOperator::showMessage(const Message& message) {
    seen_.push_back(message.text);
    // Matched by its start: a box may name files whose paths differ from one
    // system to the other.
    if (!pictured_.empty() && message.text.starts_with(pictured_)) {
        onPictured_(message.title.empty() ? programName_ : message.title);
        return screen_.showMessage(message);
    }
    // A box the scene passes by; the terminal still hears of it, so that a
    // scene that went wrong says where.
    std::fprintf(stderr, "message passed: %s\n", message.text.c_str());
    const bool question = message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::YesNoCancel;
    return question ? Answer::Yes : Answer::Ok;
}

std::optional<std::string> GuideOperator::nextFile(const FileRequest& request) {
    if (files_.empty()) {
        std::fprintf(stderr, "the scene has no file for the chooser \"%s\"\n", request.title.c_str());
        return std::nullopt;
    }
    std::string path = files_.front();
    files_.pop_front();
    return path;
}

std::optional<std::string> GuideOperator::chooseFileToOpen(const FileRequest& request) { return nextFile(request); }

std::optional<ChosenFile> GuideOperator::chooseFileToSave(const FileRequest& request) {
    std::optional<std::string> path = nextFile(request);
    if (!path) return std::nullopt;
    return ChosenFile{*path, 0};
}

}  // namespace cv1::guide
