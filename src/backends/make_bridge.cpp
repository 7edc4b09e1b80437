#include "backends/make_bridge.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "backends/tracing_bridge.h"
#include "bridge/vendor_api.h"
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

constexpr std::string_view SimPrefix = "sim:";
constexpr std::string_view UsbSimPrefix = "usb-sim:";
constexpr std::string_view SingleSuffix = ",single";
constexpr std::string_view VendorPrefix = "vendor:";

// The words after `prefix`, when the spec has the prefix and some words.
std::optional<std::string> wordsAfter(const std::string& spec, std::string_view prefix) {
    if (spec.size() <= prefix.size() || !spec.starts_with(prefix)) return std::nullopt;
    return spec.substr(prefix.size());
}

// The device a library spec names, without its ",single" (one call per access).
std::string withoutSingle(const std::string& spec) {
    return spec.ends_with(SingleSuffix) ? spec.substr(0, spec.size() - SingleSuffix.size()) : spec;
}

bool digitsRun(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to || to - from > 3) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The simulator's words are the operator's input: a word it does not know is
// wrong input, not a device fault.
sim::SimOptions simOptions(const std::string& words) {
    try {
        return sim::parseSimOptions(words);
    } catch (const std::invalid_argument& error) {
        throw InputError(error.what());
    }
}

std::unique_ptr<usb::UsbHost> makeLibusbHost() {
#if CV1_HAVE_LIBUSB
    return usb::makeLibusbHost();
#else
    throw InputError("the usb bridge is built on Linux only; use --bridge vendor here");
#endif
}

// The vendor library a `vendor` or `lib:PATH` spec names, or nothing.
std::optional<std::string> vendorLibraryOf(const std::string& spec) {
    if (spec == "vendor" || vendorIndexOf(spec)) return defaultVendorLibrary();
    if (spec.starts_with("lib:") && spec.size() > 4) return spec.substr(4);
    return std::nullopt;
}

std::unique_ptr<Bridge> makeBackend(const std::string& spec, const Clock& clock) {
    // `,single` keeps the vendor library at one call per access, for a
    // library whose raw stream calls misbehave in a way the connection's
    // check does not catch.
    if (spec.ends_with(SingleSuffix)) {
        if (const auto library = vendorLibraryOf(withoutSingle(spec)))
            return std::make_unique<VendorLibraryBridge>(*library, false, &clock);
    }
    if (const auto library = vendorLibraryOf(spec)) return std::make_unique<VendorLibraryBridge>(*library, true, &clock);
    if (const auto words = wordsAfter(spec, SimPrefix))
        return std::make_unique<sim::SimBridge>(simOptions(*words), clock);
    if (std::optional<UsbTarget> target = usbTargetOf(spec, clock))
        return std::make_unique<usb::UsbBridge>(std::move(target->host), std::move(target->path));
    throw InputError("unknown bridge '" + spec +
                                "' (expected vendor, vendor:N (N from 0 to 15), vendor,single, lib:PATH, lib:PATH,single, sim:split, sim:emulator, usb, usb:BUS-PORT, "
                                "usb-sim:split or usb-sim:emulator)");
}

}  // namespace

std::string defaultVendorLibrary() { return CV1_VENDOR_LIBRARY; }

std::string defaultBridgeSpec() {
#if CV1_HAVE_LIBUSB
    return "usb";
#else
    return "vendor";
#endif
}

std::optional<UsbTarget> usbTargetOf(const std::string& spec, const Clock& clock) {
    if (const auto words = wordsAfter(spec, UsbSimPrefix)) {
        const sim::SimOptions options = simOptions(*words);
        auto chip = std::make_shared<sim::Ch341ChipModel>(options, clock);
        return UsbTarget{std::make_unique<sim::SimUsbHost>(chip, !options.absent), std::nullopt};
    }
    if (spec == "usb") return UsbTarget{makeLibusbHost(), std::nullopt};
    if (spec.starts_with("usb:")) {
        const std::string path = spec.substr(4);
        if (!isUsbPortPath(path))
            throw InputError("'" + spec + "' names no USB port; expected usb:BUS-PORT such as usb:1-4.2");
        return UsbTarget{makeLibusbHost(), path};
    }
    return std::nullopt;
}

std::optional<std::uint32_t> vendorIndexOf(const std::string& spec) {
    // "vendor:2,single" is device 2 at one call per access.
    const std::string device = withoutSingle(spec);
    const std::optional<std::string> digits = wordsAfter(device, VendorPrefix);
    if (!digits || !digitsRun(*digits, 0, digits->size())) return std::nullopt;
    const int index = std::stoi(*digits);
    if (index >= VendorIndexes) return std::nullopt;
    return static_cast<std::uint32_t>(index);
}

std::uint32_t bridgeIndexOf(const std::string& spec) { return vendorIndexOf(spec).value_or(0); }

bool isSimulatedBridge(const std::string& spec) {
    return wordsAfter(spec, SimPrefix).has_value() || wordsAfter(spec, UsbSimPrefix).has_value();
}

bool keepsSimulatedTime(const std::string& spec) {
    if (isSimulatedBridge(spec)) return true;
    const std::string device = withoutSingle(spec);
    const std::optional<std::string> library = vendorLibraryOf(device);
    return library && platform::DynamicLibrary::load(*library).symbol(vendor::FollowClockEntryPoint) != nullptr;
}

bool isUsbPortPath(const std::string& text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos || !digitsRun(text, 0, dash)) return false;
    std::size_t from = dash + 1;
    for (;;) {
        const std::size_t dot = text.find('.', from);
        const std::size_t to = dot == std::string::npos ? text.size() : dot;
        if (!digitsRun(text, from, to)) return false;
        if (dot == std::string::npos) return true;
        from = dot + 1;
    }
}

std::unique_ptr<Bridge> makeBridge(const std::string& spec, const Clock& clock, const BridgeOptions& options) {
    std::unique_ptr<Bridge> bridge = makeBackend(spec, clock);
    if (options.traceFile.empty()) return bridge;
    return std::make_unique<TracingBridge>(std::move(bridge), options.traceFile);
}

}  // namespace cv1
