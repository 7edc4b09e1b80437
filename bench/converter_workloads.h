#pragma once

#include <functional>
#include <string>
#include <vector>

#include "converter/converter_bus.h"
#include "converter/state_cells.h"

namespace cv1::bench {

// A long converter operation as the tool runs it through ConverterBus, on a
// converter of `model`. `run` returns false when the operation did not end
// as it should (a firmware image that does not verify, an EDID that was not
// written), which makes the figures meaningless.
struct Workload {
    std::string name;
    Model model;
    std::function<bool(ConverterBus&)> run;
    // The converter starts with an erased flash: a check of what an erase
    // leaves finds nothing else there (the stand-in firmware fills the
    // flash of a converter that starts with one).
    bool blankFlash = false;
};

// Flash reads of 64 KiB and 256 KiB, the firmware update of each model
// (programming and verification) on an image of made-up data, the "DP Split"
// update's check of the area erased beyond a 32 KiB image, the "DP Split"
// EDID write into flash with its read-back and the "DP Split" EDID study of
// the monitor's 256 bytes.
std::vector<Workload> converterWorkloads();

}  // namespace cv1::bench
