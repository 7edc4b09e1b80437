#include "backends/bridge_listing.h"

#include "backends/make_bridge.h"
#include "bridge/vendor_library_bridge.h"

namespace cv1 {

namespace {

std::vector<std::string> usbPorts(const Clock& clock) {
    std::vector<std::string> ports;
    for (const usb::UsbDeviceInfo& device : usbTargetOf(parseBridgeChoice("usb"), clock)->host->devices())
        if (device.isCh341()) ports.push_back(device.path);
    return ports;
}

// The library answers a device index only while it is open.
std::vector<std::uint32_t> answeringIndexes(const std::string& libraryFile) {
    VendorLibraryBridge library(libraryFile);
    std::vector<std::uint32_t> indexes;
    for (std::uint32_t index = 0; index < LibraryDeviceIndexes; ++index) {
        library.CH341OpenDevice(index);
        if (library.CH341GetVerIC(index) != 0) indexes.push_back(index);
        library.CH341CloseDevice(index);
    }
    return indexes;
}

}  // namespace

std::vector<BridgeChoice> everyBridgeOf(const BridgeChoice& choice, const Clock& clock) {
    std::vector<BridgeChoice> found;
    if (choice.kind == BridgeKind::Usb && !choice.usbPort) {
        for (const std::string& port : usbPorts(clock)) found.push_back(atUsbPort(choice, port));
    } else if (choice.throughLibrary() && !choice.deviceIndex) {
        for (const std::uint32_t index : answeringIndexes(choice.library)) found.push_back(atDeviceIndex(choice, index));
    } else {
        found.push_back(choice);
    }
    return found;
}

std::size_t bridgesOfKind(const BridgeChoice& choice, const Clock& clock) {
    if (choice.kind == BridgeKind::Usb) return usbPorts(clock).size();
    if (choice.throughLibrary()) return answeringIndexes(choice.library).size();
    return 1;
}

std::string nameAmongOthers(const BridgeChoice& choice, const Clock& clock) {
    if (bridgesOfKind(choice, clock) <= 1) return {};
    return choice.throughLibrary() ? atDeviceIndex(choice, choice.device()).text : choice.text;
}

}  // namespace cv1
