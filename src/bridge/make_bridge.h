#pragma once

#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "platform/clock.h"

namespace cv1 {

// The default name of the vendor's bridge library for `--bridge vendor`.
std::string defaultVendorLibrary();

// Builds the bridge a `--bridge` spec names:
//   vendor            the vendor's library by its file name
//   lib:PATH          a bridge library at PATH
//   sim:WORDS         the simulated converter (split or emulator, then
//                     optional words such as flash=FILE)
// Throws std::invalid_argument for a malformed spec and std::runtime_error
// when the simulator cannot set up (for example a bad flash file).
// A simulated converter keeps the time of `clock`, which must outlive the
// bridge: the same clock the bus waits with.
std::unique_ptr<Bridge> makeBridge(const std::string& spec, const Clock& clock);

}  // namespace cv1
