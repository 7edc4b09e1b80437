#pragma once

#include <vector>

#include "bridge/vendor_api.h"
#include "sim_bridge.h"
#include "sim_options.h"

namespace cv1::sim {

// The vendor library's entry points answered by a simulated bridge: the
// simulator's library build exports them, and the benchmark calls them in
// process, on a bridge that keeps its own clock. The raw stream calls take
// the chip's command stream through the chip's decoder, strictly: a call the
// vendor's library would refuse, or a stream that breaks the chip's rules,
// fails, with the rule on standard error. `rawStream` makes them answer
// wrongly or refuse. `devices[i]` answers device index i; an index without a
// device, or with a null one, answers as no device does.
void serveVendorCalls(std::vector<SimBridge*> devices, RawStreamAnswers rawStream);
const vendor::EntryPoints& simVendorEntryPoints();

}  // namespace cv1::sim
