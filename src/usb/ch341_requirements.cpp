#include "usb/ch341_requirements.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ch341/ch341_commands.h"

namespace cv1::usb {

namespace {

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::string describeEndpoint(const UsbEndpoint& endpoint) {
    return std::string((endpoint.address & 0x80) != 0 ? "IN " : "OUT ") + hexByte(endpoint.address) +
           (endpoint.bulk ? "" : " (not bulk)") + " of " + std::to_string(endpoint.maxPacketSize) + " bytes";
}

}  // namespace

std::string endpointProblem(const std::vector<UsbEndpoint>& endpoints, const std::string& port) {
    const auto has = [&](std::uint8_t address) {
        return std::any_of(endpoints.begin(), endpoints.end(), [&](const UsbEndpoint& endpoint) {
            return endpoint.address == address && endpoint.bulk && endpoint.maxPacketSize == Ch341PacketSize;
        });
    };
    if (has(Ch341BulkOut) && has(Ch341BulkIn)) return {};
    std::string found;
    for (const UsbEndpoint& endpoint : endpoints) found += (found.empty() ? "" : ", ") + describeEndpoint(endpoint);
    if (found.empty()) found = "none";
    return "the USB device at port " + port + " has not the CH341's endpoints (bulk OUT 0x02 and IN 0x82 of " +
           std::to_string(Ch341PacketSize) + " bytes) but " + found + ": a clone with other descriptors, which this bridge cannot speak to";
}

std::string versionProblem(std::uint16_t version, const std::string& port) {
    if (version >= LeastStreamVersion) return {};
    return "the CH341 at port " + port + " reports chip version " + hexByte(version) +
           ", and its I2C stream commands need version " + hexByte(LeastStreamVersion) +
           " or later; use a newer CH341 bridge";
}

UsbResult readChipVersion(UsbDevice& device, std::uint16_t& version) {
    std::array<std::uint8_t, 2> answer{};
    const UsbResult result = device.controlIn(ch341::ReadVersionRequest, answer);
    if (result == UsbResult::Ok) version = static_cast<std::uint16_t>(answer[0] | (answer[1] << 8));
    return result;
}

}  // namespace cv1::usb
