#pragma once

#include <functional>

#include "bridge/converter_bus.h"
#include "bridge/state_cells.h"
#include "operator/operator.h"
#include "platform/clock.h"

namespace cv1 {

// What a long device operation (EDID write, study, export, a reset) gets to
// work with. It may run on a worker thread: everything it shows goes through
// `progress` and `op`, never to a window directly.
struct OperationContext {
    ConverterBus& bus;
    StateCells& cells;
    Clock& clock;
    ProgressDisplay& progress;
    Operator& op;
};

using Operation = std::function<void(OperationContext&)>;

}  // namespace cv1
