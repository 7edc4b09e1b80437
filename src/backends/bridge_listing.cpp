#include "backends/bridge_listing.h"

#include "backends/make_bridge.h"
#include "bridge/vendor_library_bridge.h"

namespace cv1 {

namespace {

std::vector<std::string> usbPorts(const Clock& clock) {
    std::vector<std::string> specs;
    for (const usb::UsbDeviceInfo& device : usbTargetOf("usb", clock)->host->devices())
        if (device.isCh341()) specs.push_back("usb:" + device.path);
    return specs;
}

// The library answers a device index only while it is open.
std::vector<std::string> answeringVendorIndexes() {
    VendorLibraryBridge library(defaultVendorLibrary());
    std::vector<std::string> specs;
    for (std::uint32_t index = 0; index < VendorIndexes; ++index) {
        library.CH341OpenDevice(index);
        if (library.CH341GetVerIC(index) != 0) specs.push_back("vendor:" + std::to_string(index));
        library.CH341CloseDevice(index);
    }
    return specs;
}

}  // namespace

std::vector<std::string> everyBridgeOf(const std::string& spec, const Clock& clock) {
    if (spec == "usb") return usbPorts(clock);
    if (spec == "vendor") return answeringVendorIndexes();
    return {spec};
}

std::size_t bridgesOfKind(const std::string& spec, const Clock& clock) {
    if (spec.starts_with("usb:") && isUsbPortPath(spec.substr(4))) return usbPorts(clock).size();
    if (vendorIndexOf(spec)) return answeringVendorIndexes().size();
    return everyBridgeOf(spec, clock).size();
}

}  // namespace cv1
