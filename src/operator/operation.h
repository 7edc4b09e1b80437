#pragma once

#include <functional>

#include "converter/converter_bus.h"
#include "converter/state_cells.h"
#include "operator/operator.h"

namespace cv1 {

// What a long device operation (EDID write, study, export, a reset) gets to
// work with. It may run on a worker thread: everything it shows goes through
// `progress` and `op`, never to a window directly. Its protocol waits go
// through `bus.clock()`, which sends queued writes before each wait.
struct OperationContext {
    ConverterBus& bus;
    StateCells& cells;
    ProgressDisplay& progress;
    Operator& op;
};

using Operation = std::function<void(OperationContext&)>;

}  // namespace cv1
