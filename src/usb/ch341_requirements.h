#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "usb/usb_device.h"

namespace cv1::usb {

// The chip version from which the CH341 takes the I2C stream commands the
// bridge speaks (the vendor's library refuses them below it too).
inline constexpr std::uint16_t LeastStreamVersion = 0x20;

// Why a device with these endpoints cannot be spoken to as a CH341 (its
// command stream goes out and its answers come back on bulk endpoints 0x02
// and 0x82 in 32-byte packets, and a clone with other descriptors would
// answer nothing in step), or empty. `port` names it for the operator.
std::string endpointProblem(const std::vector<UsbEndpoint>& endpoints, const std::string& port);

// Why a chip reporting `version` cannot be used, or empty.
std::string versionProblem(std::uint16_t version, const std::string& port);

// The chip's version through its vendor request.
UsbResult readChipVersion(UsbDevice& device, std::uint16_t& version);

}  // namespace cv1::usb
