#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ch341/ch341_commands.h"

namespace cv1::usb {

// The USB vendor and product of the CH341 in its I2C/SPI mode.
inline constexpr std::uint16_t Ch341Vendor = 0x1A86;
inline constexpr std::uint16_t Ch341Product = 0x5512;

// The CH341's bulk endpoints in its I2C/SPI mode and their packet size: the
// chip's command stream is cut into packets of this size, one answer packet
// for each command packet.
inline constexpr std::uint8_t Ch341BulkOut = 0x02;
inline constexpr std::uint8_t Ch341BulkIn = 0x82;
inline constexpr auto Ch341PacketSize = static_cast<std::uint16_t>(ch341::PacketSize);

// One endpoint of the interface the bridge claims, as its descriptor gives it.
struct UsbEndpoint {
    std::uint8_t address = 0;  // bit 7 set: IN
    std::uint16_t maxPacketSize = 0;
    bool bulk = true;
    bool operator==(const UsbEndpoint&) const = default;
};

// The endpoints of a CH341 as the chip's own descriptors give them.
inline std::vector<UsbEndpoint> ch341Endpoints() {
    return {{Ch341BulkOut, Ch341PacketSize, true}, {Ch341BulkIn, Ch341PacketSize, true}};
}

enum class UsbResult {
    Ok,
    Gone,     // the device was unplugged
    Stalled,  // an endpoint stalled; it has been cleared for the next call
    Short,    // fewer bytes came back than the commands asked for
    TimedOut,
    Failed,
};

const char* describe(UsbResult result);

// One device on the bus, as enumeration sees it.
struct UsbDeviceInfo {
    std::string path;        // bus and port chain, "1-4.2"
    std::string node;        // the device file, "/dev/bus/usb/001/007"
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;

    bool isCh341() const { return vendor == Ch341Vendor && product == Ch341Product; }
};

// An opened CH341: its bulk endpoints and the vendor control request. The
// bridge speaks the chip's command stream through this and nothing else, so
// the simulator can stand behind it.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    // Sends `out` on the bulk OUT endpoint and collects exactly in.size()
    // bytes from the bulk IN endpoint, reading while the OUT transfer is
    // still running, as the chip answers packet by packet. `in` may be empty.
    virtual UsbResult exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in,
                               std::uint32_t timeoutMs) = 0;
    // One read of the bulk IN endpoint: what the chip holds, at most
    // buffer.size() bytes, in `got`. TimedOut when it holds nothing.
    virtual UsbResult readIn(std::span<std::uint8_t> buffer, std::size_t& got, std::uint32_t timeoutMs) = 0;
    // A vendor control read (request type device-to-host, vendor, device).
    virtual UsbResult controlIn(std::uint8_t request, std::span<std::uint8_t> data) = 0;
};

struct OpenResult {
    // Where opening stopped, for a diagnosis that names the step.
    enum class Failure { None, Gone, NoPermission, DriverKept, Other };

    std::unique_ptr<UsbDevice> device;
    // The endpoints of the claimed interface, from its descriptors.
    std::vector<UsbEndpoint> endpoints;
    std::string problem;  // why it could not be opened, for the operator
    Failure failure = Failure::None;
    // The kernel driver that was bound to the chip and is set aside while it
    // is open (or would not let go), or empty.
    std::string kernelDriver;
};

// The USB bus: enumeration, opening by path and arrival and removal events.
class UsbHost {
public:
    using HotplugRoutine = std::function<void(const UsbDeviceInfo& device, bool arrived)>;

    virtual ~UsbHost() = default;
    virtual std::vector<UsbDeviceInfo> devices() = 0;
    // Opens the device at `path`, takes its interface from any kernel driver
    // (given back when the device is closed) and claims it.
    virtual OpenResult open(const std::string& path) = 0;
    // CH341 arrivals and removals; the routine may run on a thread of the host.
    // An empty routine stops the events.
    virtual void watch(HotplugRoutine routine) = 0;
};

}  // namespace cv1::usb
