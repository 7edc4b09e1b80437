#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/vendor_api.h"
#include "sim_options.h"

namespace cv1 {

// How a bridge is reached.
enum class BridgeKind {
    Vendor,        // the vendor's library by its file name
    Library,       // a bridge library at a path
    Simulated,     // the simulated converter in this process
    Usb,           // a CH341 on USB, through libusb
    UsbSimulated,  // the USB bridge on a simulated CH341
};

// How many device indexes a bridge library has.
inline constexpr std::uint32_t LibraryDeviceIndexes = vendor::DeviceIndexes;

// A `--bridge` value, taken apart once where it enters the program; everything
// after works with these parts and never reads the text again.
struct BridgeChoice {
    BridgeKind kind = BridgeKind::Usb;
    // The value as the operator gave it: what names the converter in progress
    // lines, tables, reports and the files a line writes.
    std::string text;
    // Vendor and Library: the library file, the device index named (vendor:N,
    // lib:PATH:N; without one device 0, and --all lists every index) and
    // whether accesses stay at one call each (",single").
    std::string library;
    std::optional<std::uint32_t> deviceIndex;
    bool single = false;
    // Usb: the port named (usb:BUS-PORT); without one the only CH341 plugged in.
    std::optional<std::string> usbPort;
    // Simulated and UsbSimulated: the simulator's words.
    sim::SimOptions simulator;

    // The device index every bridge call names.
    std::uint32_t device() const { return deviceIndex.value_or(0); }
    bool throughLibrary() const { return kind == BridgeKind::Vendor || kind == BridgeKind::Library; }
    bool overUsb() const { return kind == BridgeKind::Usb || kind == BridgeKind::UsbSimulated; }
    bool simulated() const { return kind == BridgeKind::Simulated || kind == BridgeKind::UsbSimulated; }
    // Whether both reach the same device, so that two sessions on them would
    // fight over one bus: the same library at the same index however it was
    // written ("vendor" and "vendor:0,single"); a simulated bridge is its own
    // converter each time it is given, and is the same only as the same text.
    bool sameDeviceAs(const BridgeChoice& other) const;
};

// Takes a `--bridge` value apart. Throws InputError with the operator's
// message for a value that names no bridge, a device index out of range, a
// malformed USB port or simulator words the simulator does not take.
BridgeChoice parseBridgeChoice(const std::string& text);

// Device `index` of the library `choice` names, written as the operator would
// name it on its own (vendor:2, lib:PATH:2, with ",single" kept).
BridgeChoice atDeviceIndex(const BridgeChoice& choice, std::uint32_t index);

// The CH341 at USB port `port`, written usb:PORT.
BridgeChoice atUsbPort(const BridgeChoice& choice, const std::string& port);

// A USB port as `usb:` takes it: bus number, a dash, port numbers joined by
// dots ("1-4.2").
bool isUsbPortPath(const std::string& text);

}  // namespace cv1
