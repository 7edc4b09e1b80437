#include "bridge/make_bridge.h"

#include <stdexcept>

#include "bridge/vendor_library_bridge.h"
#include "sim_bridge.h"

namespace cv1 {

std::string defaultVendorLibrary() { return CV1_VENDOR_LIBRARY; }

std::unique_ptr<Bridge> makeBridge(const std::string& spec, const Clock& clock) {
    if (spec == "vendor") return std::make_unique<VendorLibraryBridge>(defaultVendorLibrary());
    if (spec.starts_with("lib:") && spec.size() > 4) return std::make_unique<VendorLibraryBridge>(spec.substr(4));
    if (spec.starts_with("sim:") && spec.size() > 4)
        return std::make_unique<sim::SimBridge>(sim::parseSimOptions(spec.substr(4)), clock);
    throw std::invalid_argument("unknown bridge '" + spec + "' (expected vendor, lib:PATH, sim:split or sim:emulator)");
}

}  // namespace cv1
