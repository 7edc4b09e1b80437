#pragma once

#include <memory>
#include <optional>
#include <string>

#include "backends/bridge_choice.h"
#include "bridge/bridge.h"
#include "platform/clock.h"
#include "usb/usb_device.h"

namespace cv1 {

// The default name of the vendor's bridge library for `--bridge vendor`.
std::string defaultVendorLibrary();

// The bridge both programs use without `--bridge`: on Linux the CH341 over
// USB (no vendor library is needed there), elsewhere the vendor's library.
std::string defaultBridgeValue();

// What --bridge takes, for the help of both programs.
inline constexpr char BridgeValueHelp[] =
    "vendor (the vendor's library, device 0; the default on Windows), vendor:N (its device N, 0-15), lib:PATH or "
    "lib:PATH:N (a bridge library, its device 0 or N), sim:split or sim:emulator (a sim: value may "
    "add simulator words such as ,flash=FILE or ,sink1=FILE), usb (the only CH341 on USB; the default on Linux), "
    "usb:BUS-PORT (the CH341 at that USB port, e.g. usb:1-4.2), usb-sim:split or usb-sim:emulator (the USB bridge "
    "on a simulated CH341; words as for sim:)";

struct BridgeOptions {
    std::string traceFile;  // --trace: every bridge call into this file; empty for none
};

// Builds the bridge `choice` names:
//   vendor, vendor:N  the vendor's library by its file name
//   lib:PATH[:N]      a bridge library at PATH
//   ...,single        the same, with one call per access even where the
//                     library has the raw stream calls
//   sim:WORDS         the simulated converter (split or emulator, then
//                     optional words such as flash=FILE)
//   usb               the only CH341 on the USB bus, through libusb (Linux)
//   usb:BUS-PORT      the CH341 at that USB port, for example usb:1-4.2
//   usb-sim:WORDS     the USB bridge talking to a simulated CH341 with the
//                     simulated converter behind it (words as for sim:)
// The bridge opens nothing yet: the session opens the choice's device index.
// One program at a time opens a bridge: the bridge holds a lock on its
// device (bridge_lock.h) for as long as it lives, and BridgeInUse, naming
// the program that holds it, is thrown when another has it.
// Throws InputError for a USB bridge in a build without libusb, and
// std::runtime_error when a backend cannot set up (a bad flash file, libusb
// failing to start, a trace file that cannot be written).
// A simulated converter keeps the time of `clock`, which must outlive the
// bridge: the same clock the bus waits with.
std::unique_ptr<Bridge> makeBridge(const BridgeChoice& choice, const Clock& clock, const BridgeOptions& options = {});

// The USB bus a usb, usb:BUS-PORT or usb-sim: choice speaks on, and the port
// it names, if any.
struct UsbTarget {
    std::unique_ptr<usb::UsbHost> host;
    std::optional<std::string> path;
};

// The USB target of `choice`, or nothing for the other bridges. Throws as
// makeBridge does.
std::optional<UsbTarget> usbTargetOf(const BridgeChoice& choice, const Clock& clock);

// A bridge and the clock the program's protocol waits go through with it.
struct ClockedBridge {
    // First, so that it outlives the bridge, which may keep its time.
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Bridge> bridge;
};

// The bridge `choice` names, as makeBridge makes it, on a clock of its own:
// simulated where the bridge keeps the time of the clock it is given (the
// simulated converter, and a bridge library that offers to follow the
// program's clock: the simulator's build, never the vendor's own), so that
// its waits pass at once; real time otherwise. A bridge library is loaded
// once, for the clock, the lock and the bridge alike. Throws as makeBridge.
ClockedBridge makeClockedBridge(const BridgeChoice& choice, const BridgeOptions& options = {});

}  // namespace cv1
