#pragma once

#include <memory>

#include "usb/usb_device.h"

namespace cv1::usb {

// The USB bus through libusb-1.0: enumeration, opening a CH341 (taking its
// interface from a kernel driver for as long as it is open) and hotplug
// events from an event thread of its own. Throws std::runtime_error when
// libusb cannot start at all.
std::unique_ptr<UsbHost> makeLibusbHost();

}  // namespace cv1::usb
