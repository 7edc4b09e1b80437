#pragma once

#include <string>
#include <vector>

#include "backends/bridge_choice.h"
#include "platform/clock.h"

namespace cv1 {

// Every bridge of the kind `choice` names that is plugged in, each as a choice
// of its own: for `usb` every CH341 on USB by its port (usb:1-4.2), for a
// library without a device index (vendor, lib:PATH) every device index that
// answers (vendor:2, lib:PATH:2); any other choice names one bridge and comes
// back as it is. Throws as makeBridge does.
std::vector<BridgeChoice> everyBridgeOf(const BridgeChoice& choice, const Clock& clock);

// How many bridges of the kind `choice` names are plugged in (usb and usb:PORT
// count the CH341s on USB, a library the device indexes that answer); 1 for
// the other kinds, which name one bridge.
std::size_t bridgesOfKind(const BridgeChoice& choice, const Clock& clock);

// Which of several bridges of its kind `choice` reaches, for the window's
// title: a library's device index included (vendor:0 for vendor), the USB
// port as given; empty when no other bridge of the kind is plugged in.
std::string nameAmongOthers(const BridgeChoice& choice, const Clock& clock);

}  // namespace cv1
