#pragma once

#include "bridge/vendor_api.h"
#include "platform/dynamic_library.h"

namespace cv1 {

// What a bridge library (vendor:, lib:) offers, read from the library as it
// is loaded once where its bridge is made: the clock and the lock are chosen
// from it before the bridge takes the library over.

// It can open a device: one that cannot reaches none.
inline bool opensDevices(const platform::DynamicLibrary& library) {
    return library.loaded() && library.symbol("CH341OpenDevice") != nullptr;
}

// It keeps the time of the program's clock: the simulator's build, never the
// vendor's own.
inline bool followsProgramClock(const platform::DynamicLibrary& library) {
    return library.loaded() && library.symbol(vendor::FollowClockEntryPoint) != nullptr;
}

}  // namespace cv1
