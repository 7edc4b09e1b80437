#pragma once

#include "gui/app_state.h"
#include "operator/operation.h"
#include "operator/operator.h"

namespace cv1::gui {

// How every long device operation runs: on a worker thread, while all windows
// are disabled. The GUI thread keeps its event loop turning, so the progress
// window repaints; the worker's ShowProgress calls and messages reach the GUI
// thread in the order they were made, and a message the operation shows
// midway is shown there while the worker waits for the answer. `run` returns
// when the operation has ended, as a handler that did the work itself would,
// and passes on what the operation threw. The caller has asked the arbiter
// for the converter; its hold ends with the operation.
class OperationRunner {
public:
    OperationRunner(AppState& state, Operator& guiOperator, ProgressDisplay& guiProgress);

    void run(ConverterHold hold, const Operation& operation);

private:
    AppState& state_;
    Operator& guiOperator_;
    ProgressDisplay& guiProgress_;
};

}  // namespace cv1::gui
