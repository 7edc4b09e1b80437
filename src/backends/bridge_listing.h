#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"

namespace cv1 {

// Every bridge of the kind `spec` names that is plugged in, each as a spec of
// its own: for `usb` every CH341 on USB by its port (usb:1-4.2), for `vendor`
// every device index of the vendor's library that answers (vendor:2); any
// other spec names one bridge and comes back as it is. Throws as makeBridge
// does.
std::vector<std::string> everyBridgeOf(const std::string& spec, const Clock& clock);

// How many bridges of the kind `spec` names are plugged in (usb and usb:PORT
// count the CH341s on USB, vendor and vendor:N the device indexes that
// answer); 1 for the other kinds, which name one bridge.
std::size_t bridgesOfKind(const std::string& spec, const Clock& clock);

}  // namespace cv1
