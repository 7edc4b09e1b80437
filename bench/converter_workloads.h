#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bridge/converter_bus.h"

namespace cv1::bench {

// A long converter operation as register traffic through ConverterBus, the
// way the tool sends it, each holding the bus for its whole length.
struct Workload {
    std::string name;
    std::function<void(ConverterBus&)> run;
};

// Flash reads of 64 KiB and 256 KiB, the "DP Emulator" firmware programming
// (erase, 2048 chunks, verify read), the "DP Split" firmware programming
// (erase with status polls, 1024 pages), the "DP Split" EDID write into flash
// and the "DP Split" EDID study of the monitor's 256 bytes. They stand in for
// the complete operations until those are part of the tool.
std::vector<Workload> converterWorkloads();

}  // namespace cv1::bench
