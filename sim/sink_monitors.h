#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "edid_sim_options.h"

namespace cv1::sim {

// The EDID of the monitor on each output, or nothing where no monitor is
// attached.
using SinkMonitors = std::array<std::optional<std::vector<std::uint8_t>>, 2>;

// From the sink files, the no-sink words and the default monitors. Throws
// std::runtime_error naming the file when a sink file cannot be used.
SinkMonitors LoadSinkMonitors(const EdidSimOptions& options);

}  // namespace cv1::sim
