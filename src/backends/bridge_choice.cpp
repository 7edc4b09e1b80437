#include "backends/bridge_choice.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "backends/make_bridge.h"
#include "vocabulary/input_error.h"

namespace cv1 {

namespace {

constexpr std::string_view SimPrefix = "sim:";
constexpr std::string_view UsbSimPrefix = "usb-sim:";
constexpr std::string_view UsbPrefix = "usb:";
constexpr std::string_view VendorPrefix = "vendor:";
constexpr std::string_view LibraryPrefix = "lib:";
constexpr std::string_view SingleSuffix = ",single";

// The text after `prefix`, when the value has the prefix and something after it.
std::optional<std::string> textAfter(const std::string& text, std::string_view prefix) {
    if (text.size() <= prefix.size() || !text.starts_with(prefix)) return std::nullopt;
    return text.substr(prefix.size());
}

bool digitsRun(std::string_view text, std::size_t from, std::size_t to) {
    if (from >= to || to - from > 3) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// A device index as vendor:N and lib:PATH:N write it: at most three digits
// naming one of the library's indexes.
std::optional<std::uint32_t> deviceIndexOf(std::string_view digits) {
    if (!digitsRun(digits, 0, digits.size())) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(std::stoi(std::string(digits)));
    if (index >= LibraryDeviceIndexes) return std::nullopt;
    return index;
}

[[noreturn]] void refuseUnknown(const std::string& text) {
    throw InputError("unknown bridge '" + text +
                     "' (expected vendor, vendor:N (N from 0 to 15), vendor,single, lib:PATH, lib:PATH:N, "
                     "lib:PATH,single, sim:split, sim:emulator, usb, usb:BUS-PORT, usb-sim:split or usb-sim:emulator)");
}

// The simulator's words are the operator's input: a word it does not know is
// wrong input, not a device fault. Its library takes several devices; a
// simulated bridge here is one converter, and more are more --bridge values.
sim::SimOptions simulatorWords(const std::string& words) {
    sim::SimOptions options;
    try {
        options = sim::parseSimOptions(words);
    } catch (const std::invalid_argument& error) {
        throw InputError(error.what());
    }
    if (options.devices != 1)
        throw InputError("simulator option 'devices=" + std::to_string(options.devices) +
                         "' is for the simulator's library (CV1_SIM); a sim: or usb-sim: bridge is one converter, so "
                         "give --bridge once for each");
    return options;
}

// lib:PATH or lib:PATH:N, the library part of a value without its ",single".
void takeLibrary(BridgeChoice& choice, const std::string& pathAndIndex) {
    choice.kind = BridgeKind::Library;
    choice.library = pathAndIndex;
    const std::size_t colon = pathAndIndex.rfind(':');
    if (colon == std::string::npos || colon == 0) return;
    const std::string_view after = std::string_view(pathAndIndex).substr(colon + 1);
    if (after.empty() || !std::all_of(after.begin(), after.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return;
    // A path ending in a colon and digits is written with its device index after it.
    choice.deviceIndex = deviceIndexOf(after);
    if (!choice.deviceIndex) refuseUnknown(choice.text);
    choice.library = pathAndIndex.substr(0, colon);
}

}  // namespace

bool BridgeChoice::sameDeviceAs(const BridgeChoice& other) const {
    if (throughLibrary() && other.throughLibrary()) return library == other.library && device() == other.device();
    return text == other.text;
}

BridgeChoice parseBridgeChoice(const std::string& text) {
    BridgeChoice choice;
    choice.text = text;
    if (const auto words = textAfter(text, UsbSimPrefix)) {
        choice.kind = BridgeKind::UsbSimulated;
        choice.simulator = simulatorWords(*words);
        return choice;
    }
    if (const auto words = textAfter(text, SimPrefix)) {
        choice.kind = BridgeKind::Simulated;
        choice.simulator = simulatorWords(*words);
        // A clone's descriptors and chip version are the USB bridge's to check.
        if (choice.simulator.presentsClone())
            throw InputError("simulator options 'chip-version=' and 'endpoints=' are for the simulated CH341 on "
                             "USB; give them to usb-sim:");
        return choice;
    }
    if (text == "usb") return choice;
    if (text.starts_with(UsbPrefix)) {
        choice.usbPort = text.substr(UsbPrefix.size());
        if (!isUsbPortPath(*choice.usbPort))
            throw InputError("'" + text + "' names no USB port; expected usb:BUS-PORT such as usb:1-4.2");
        return choice;
    }

    // `,single` keeps a library at one call per access, for a library whose
    // raw stream calls misbehave in a way the connection's check does not catch.
    choice.single = text.ends_with(SingleSuffix);
    const std::string device = choice.single ? text.substr(0, text.size() - SingleSuffix.size()) : text;
    if (device == "vendor" || device.starts_with(VendorPrefix)) {
        choice.kind = BridgeKind::Vendor;
        choice.library = defaultVendorLibrary();
        if (device == "vendor") return choice;
        const auto digits = textAfter(device, VendorPrefix);
        choice.deviceIndex = digits ? deviceIndexOf(*digits) : std::nullopt;
        if (!choice.deviceIndex) refuseUnknown(text);
        return choice;
    }
    if (const auto library = textAfter(device, LibraryPrefix)) {
        takeLibrary(choice, *library);
        return choice;
    }
    refuseUnknown(text);
}

BridgeChoice atDeviceIndex(const BridgeChoice& choice, std::uint32_t index) {
    BridgeChoice device = choice;
    device.deviceIndex = index;
    const std::string number = std::to_string(index);
    device.text = choice.kind == BridgeKind::Vendor ? "vendor:" + number : "lib:" + choice.library + ":" + number;
    if (choice.single) device.text += SingleSuffix;
    return device;
}

BridgeChoice atUsbPort(const BridgeChoice& choice, const std::string& port) {
    BridgeChoice device = choice;
    device.usbPort = port;
    device.text = std::string(UsbPrefix) + port;
    return device;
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

}  // namespace cv1
