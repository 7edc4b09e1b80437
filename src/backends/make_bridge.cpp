#include "backends/make_bridge.h"

#include <optional>
#include <stdexcept>

#include "backends/bridge_library.h"
#include "backends/bridge_lock.h"
#include "backends/held_bridge.h"
#include "backends/tracing_bridge.h"
#include "bridge/vendor_library_bridge.h"
#include "ch341_chip_model.h"
#include "platform/dynamic_library.h"
#include "sim_bridge.h"
#include "sim_usb_host.h"
#include "usb/usb_bridge.h"
#include "vocabulary/input_error.h"
#if CV1_HAVE_LIBUSB
#include "usb/libusb_host.h"
#endif

namespace cv1 {

namespace {

std::unique_ptr<usb::UsbHost> makeLibusbHost() {
#if CV1_HAVE_LIBUSB
    return usb::makeLibusbHost();
#else
    throw InputError("the usb bridge is built on Linux only; use --bridge vendor here");
#endif
}

// The backend, and in `lock` the lock that keeps other programs off its
// device, taken before the backend touches the device or its files. A
// bridge library is `library`, loaded already.
std::unique_ptr<Bridge> makeBackend(const BridgeChoice& choice, const Clock& clock, platform::DynamicLibrary library,
                                    std::unique_ptr<platform::ProcessLock>& lock) {
    switch (choice.kind) {
        case BridgeKind::Vendor:
        case BridgeKind::Library:
            lock = lockBridge(choice, nullptr, &library);
            return std::make_unique<VendorLibraryBridge>(std::move(library), choice.library, !choice.single, &clock);
        case BridgeKind::Simulated:
            lock = lockBridge(choice, nullptr);
            return std::make_unique<sim::SimBridge>(choice.simulator, clock);
        case BridgeKind::Usb:
        case BridgeKind::UsbSimulated: {
            // A port is known only once the bus has been listed.
            if (choice.kind == BridgeKind::UsbSimulated) lock = lockBridge(choice, nullptr);
            UsbTarget target = *usbTargetOf(choice, clock);
            if (choice.kind == BridgeKind::Usb) lock = lockBridge(choice, target.host.get());
            return std::make_unique<usb::UsbBridge>(std::move(target.host), std::move(target.path));
        }
    }
    throw std::logic_error("a bridge kind without a backend");
}

// The library a vendor: or lib: choice names, loaded the one time the
// making of its bridge needs; nothing for the other bridges.
platform::DynamicLibrary libraryOf(const BridgeChoice& choice) {
    return choice.throughLibrary() ? platform::DynamicLibrary::load(choice.library) : platform::DynamicLibrary();
}

std::unique_ptr<Bridge> finish(std::unique_ptr<Bridge> bridge, std::unique_ptr<platform::ProcessLock> lock,
                               const BridgeOptions& options) {
    if (lock) bridge = std::make_unique<HeldBridge>(std::move(bridge), std::move(lock));
    if (options.traceFile.empty()) return bridge;
    return std::make_unique<TracingBridge>(std::move(bridge), options.traceFile);
}

}  // namespace

std::string defaultVendorLibrary() { return CV1_VENDOR_LIBRARY; }

std::string defaultBridgeValue() {
#if CV1_HAVE_LIBUSB
    return "usb";
#else
    return "vendor";
#endif
}

std::optional<UsbTarget> usbTargetOf(const BridgeChoice& choice, const Clock& clock) {
    if (choice.kind == BridgeKind::UsbSimulated) {
        auto chip = std::make_shared<sim::Ch341ChipModel>(choice.simulator, clock);
        auto host = std::make_unique<sim::SimUsbHost>(chip, !choice.simulator.absent);
        host->presentEndpoints(choice.simulator.endpoints);
        return UsbTarget{std::move(host), std::nullopt};
    }
    if (choice.kind == BridgeKind::Usb) return UsbTarget{makeLibusbHost(), choice.usbPort};
    return std::nullopt;
}

std::unique_ptr<Bridge> makeBridge(const BridgeChoice& choice, const Clock& clock, const BridgeOptions& options) {
    std::unique_ptr<platform::ProcessLock> lock;
    std::unique_ptr<Bridge> bridge = makeBackend(choice, clock, libraryOf(choice), lock);
    return finish(std::move(bridge), std::move(lock), options);
}

ClockedBridge makeClockedBridge(const BridgeChoice& choice, const BridgeOptions& options) {
    platform::DynamicLibrary library = libraryOf(choice);
    ClockedBridge made;
    if (choice.simulated() || followsProgramClock(library))
        made.clock = std::make_unique<SimulatedClock>();
    else
        made.clock = std::make_unique<SystemClock>();
    std::unique_ptr<platform::ProcessLock> lock;
    std::unique_ptr<Bridge> bridge = makeBackend(choice, *made.clock, std::move(library), lock);
    made.bridge = finish(std::move(bridge), std::move(lock), options);
    return made;
}

}  // namespace cv1
