#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/bridge.h"
#include "platform/clock.h"
#include "usb/usb_device.h"

namespace cv1 {

// The default name of the vendor's bridge library for `--bridge vendor`.
std::string defaultVendorLibrary();

// The bridge both programs use without `--bridge`: on Linux the CH341 over
// USB (no vendor library is needed there), elsewhere the vendor's library.
std::string defaultBridgeSpec();

// What --bridge takes, for the help of both programs.
inline constexpr char BridgeSpecHelp[] =
    "vendor (the vendor's library, device 0; the default on Windows), vendor:N (its device N, 0-15), lib:PATH, sim:split or sim:emulator (a sim: spec may "
    "add simulator words such as ,flash=FILE or ,sink1=FILE), usb (the only CH341 on USB; the default on Linux), "
    "usb:BUS-PORT (the CH341 at that USB port, e.g. usb:1-4.2), usb-sim:split or usb-sim:emulator (the USB bridge "
    "on a simulated CH341; words as for sim:)";

struct BridgeOptions {
    std::string traceFile;  // --trace: every bridge call into this file; empty for none
};

// Builds the bridge a `--bridge` spec names:
//   vendor            the vendor's library by its file name
//   vendor:N          the same library, its device index N (0-15)
//   lib:PATH          a bridge library at PATH
//   vendor,single, lib:PATH,single
//                     the same, with one call per access even where the
//                     library has the raw stream calls
//   sim:WORDS         the simulated converter (split or emulator, then
//                     optional words such as flash=FILE)
//   usb               the only CH341 on the USB bus, through libusb (Linux)
//   usb:BUS-PORT      the CH341 at that USB port, for example usb:1-4.2
//   usb-sim:WORDS     the USB bridge talking to a simulated CH341 with the
//                     simulated converter behind it (words as for sim:)
// Throws std::invalid_argument for a malformed spec and std::runtime_error
// when a backend cannot set up (a bad flash file, libusb failing to start, a
// trace file that cannot be written).
// A simulated converter keeps the time of `clock`, which must outlive the
// bridge: the same clock the bus waits with.
std::unique_ptr<Bridge> makeBridge(const std::string& spec, const Clock& clock, const BridgeOptions& options = {});

// The USB bus a usb, usb:BUS-PORT or usb-sim: spec speaks on, and the port
// it names, if any.
struct UsbTarget {
    std::unique_ptr<usb::UsbHost> host;
    std::optional<std::string> path;
};

// The USB target of `spec`, or nothing for the other bridges. Throws as
// makeBridge does.
std::optional<UsbTarget> usbTargetOf(const std::string& spec, const Clock& clock);

// How many device indexes the vendor's library has.
inline constexpr int VendorIndexes = 16;

// The device index a vendor:N spec names, or nothing for any other spec.
std::optional<std::uint32_t> vendorIndexOf(const std::string& spec);

// The device index the session opens for `spec`: N for vendor:N, else 0.
std::uint32_t bridgeIndexOf(const std::string& spec);

// True when `spec` names the simulated converter (sim:WORDS or usb-sim:WORDS),
// which keeps the time of the clock it is given rather than real time.
bool isSimulatedBridge(const std::string& spec);

// True when the bridge `spec` names keeps the time of the clock it is given:
// the simulated converter, and a bridge library that offers to follow the
// program's clock (the simulator's build; never the vendor's own). A program
// waits on a simulated clock for these, on real time for everything else.
bool keepsSimulatedTime(const std::string& spec);

// A USB port as `usb:` takes it: bus number, a dash, port numbers joined by
// dots ("1-4.2").
bool isUsbPortPath(const std::string& text);

}  // namespace cv1
