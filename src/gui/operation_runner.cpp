#include "gui/operation_runner.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <exception>
#include <future>
#include <thread>

#include "gui/advice_words.h"

namespace cv1::gui {
namespace {

// Runs `call` on the GUI thread and hands its result (or exception) back to
// the calling worker, which waits for it.
template <class Result, class Call>
Result OnGuiThread(Call call) {
    if (wxThread::IsMain()) return call();
    std::promise<Result> promise;
    std::future<Result> answer = promise.get_future();
    wxTheApp->CallAfter([&promise, &call] {
        try {
            promise.set_value(call());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    });
    return answer.get();
}

// The operator as the worker sees it: every box is shown on the GUI thread,
// in the window's words.
class GuiThreadOperator final : public Operator {
public:
    explicit GuiThreadOperator(Operator& target) : target_(target) {}

    Answer showMessage(const Message& message) override {
        return OnGuiThread<Answer>([&] { return target_.showMessage(Worded(message)); });
    }
    std::optional<std::string> chooseFileToOpen(const FileRequest& request) override {
        return OnGuiThread<std::optional<std::string>>([&] { return target_.chooseFileToOpen(request); });
    }
    std::optional<ChosenFile> chooseFileToSave(const FileRequest& request) override {
        return OnGuiThread<std::optional<ChosenFile>>([&] { return target_.chooseFileToSave(request); });
    }

private:
    Operator& target_;
};

// Progress as the worker sees it: queued to the GUI thread behind everything
// the worker sent before, without waiting for the window.
class GuiThreadProgress final : public ProgressDisplay {
public:
    explicit GuiThreadProgress(ProgressDisplay& target) : target_(target) {}

    void ShowProgress(const std::string& text, std::int32_t percent) override {
        if (wxThread::IsMain()) {
            target_.ShowProgress(text, percent);
            return;
        }
        wxTheApp->CallAfter([this, text, percent] { target_.ShowProgress(text, percent); });
    }

private:
    ProgressDisplay& target_;
};

}  // namespace

OperationRunner::OperationRunner(AppState& state, Operator& guiOperator, ProgressDisplay& guiProgress)
    : state_(state), guiOperator_(guiOperator), guiProgress_(guiProgress) {}

void OperationRunner::run(ConverterHold hold, const Operation& operation) {
    const ConverterHold heldToTheEnd = std::move(hold);

    // No input reaches any window until the operation has ended, as with a
    // handler that keeps the GUI thread to itself.
    wxWindowDisabler disabler;

    GuiThreadOperator op(guiOperator_);
    GuiThreadProgress progress(guiProgress_);
    OperationContext context{state_.bus, state_.cells, progress, op};

    wxGUIEventLoop loop;
    bool finished = false;
    bool looping = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            operation(context);
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued behind the worker's last progress call, so the loop ends
        // only after everything the operation showed has been shown.
        wxTheApp->CallAfter([&] {
            finished = true;
            if (looping) loop.ScheduleExit();
        });
    });
    while (!finished) {
        looping = true;
        loop.Run();
        looping = false;
    }
    worker.join();

    if (failure) std::rethrow_exception(failure);
}

}  // namespace cv1::gui
