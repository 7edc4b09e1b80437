#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vocabulary/next_step.h"

namespace cv1 {

// What a message box offers the operator.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    std::string text;
    // Empty: the box shows the program's name, as every box without a title
    // of its own does.
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    // What to do next beyond `text`, which the front end that shows the
    // message words in its own terms; None when `text` says all.
    NextStepFor next = {};
};

// A file chooser. `filter` is written as pairs "description|pattern|..."; a
// trailing "||" is allowed and ignored.
struct FileRequest {
    std::string title;
    std::string filter;
    std::string defaultName;
    std::string defaultExtension;
};

// A chosen file with the file type picked in the chooser: the position of
// its entry in the request's filter.
struct ChosenFile {
    std::string path;
    int filterIndex = 0;
};

// Everything an operation says to or asks of the operator goes through here,
// so that the GUI shows real boxes and tests answer them from a script. Device
// operations call it from worker threads; the GUI's implementation carries the
// call over to its own thread and waits for the answer.
class Operator {
public:
    virtual ~Operator() = default;

    virtual Answer showMessage(const Message& message) = 0;
    // The chosen path, or nothing when the operator cancels.
    virtual std::optional<std::string> chooseFileToOpen(const FileRequest& request) = 0;
    virtual std::optional<ChosenFile> chooseFileToSave(const FileRequest& request) = 0;

    // An OK box without a title of its own.
    void tell(const std::string& text, NextStepFor next = {}) {
        showMessage(Message{text, {}, MessageButtons::Ok, MessageIcon::None, next});
    }
    // A yes/no question; true for "yes".
    bool askYesNo(const std::string& text, const std::string& title = {}) {
        return showMessage(Message{text, title, MessageButtons::YesNo, MessageIcon::Question}) == Answer::Yes;
    }
};

// The one display of progress: percent 0..100 shows the progress window with
// "text percent%" and moves its bar; anything above 100 hides it.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void ShowProgress(const std::string& text, std::int32_t percent) = 0;
};

// The line the progress window shows: the text, one blank, the number and a
// percent sign ("EDID update in progress 42%").
std::string ProgressText(const std::string& text, std::int32_t percent);

}  // namespace cv1
