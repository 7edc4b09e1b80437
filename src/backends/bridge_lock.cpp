/*
 * Gives each bridge that two programs could both reach one lock name, and takes the lock of that
 * name. bridgeLockName sorts by the kind of the choice: simulators are named for their flash or
 * state file, USB bridges for their port, and vendor libraries for their device index. lockBridge
 * then takes the named lock and, when it is held, turns what it learns of the holder into the text
 * of BridgeInUse. No name means nothing to share, which is not an error.
 */
#include "backends/bridge_lock.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

#include "backends/bridge_library.h"
#include "backends/make_bridge.h"
#include "platform/utf8_path.h"

namespace cv1 {

namespace {

// A file's lock is named for its absolute path, hashed so that any path
// makes a short file name that is the same for every program and bitness.
std::string fileLockName(const std::string& file) {
    // The overload with an error code does not throw, and weakly_canonical accepts a file that
    // does not exist yet. When it fails, the path is hashed as it was given.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(platform::pathFromUtf8(file), error);
    const std::string key = error ? file : platform::utf8FromPath(path);
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
    for (const char c : key) {
        // Without the cast a byte above 127 would be sign-extended where char is signed, and the
        // same path would hash differently elsewhere.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // The longest text is 16 characters of prefix, 16 hex digits, 5 of ending and the closing
    // null: 38 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "cv1-bridge-file-%016llx.lock", static_cast<unsigned long long>(hash));
    return text;
}

// The flash file decides when both files are given, so two choices that share only their state
// file get different names.
std::optional<std::string> simulatorLockName(const sim::SimOptions& options, std::uint32_t index) {
    if (options.flashFile) return fileLockName(sim::deviceFile(*options.flashFile, index));
    if (options.stateFile) return fileLockName(sim::deviceFile(*options.stateFile, index));
    return std::nullopt;
}

// The simulator's library takes its words from CV1_SIM.
std::optional<std::string> simulatorLibraryLockName(std::uint32_t index) {
    const char* words = std::getenv("CV1_SIM");
    if (words == nullptr) return std::nullopt;
    try {
        return simulatorLockName(sim::parseSimOptions(words), index);
    } catch (const std::invalid_argument&) {
        return std::nullopt;  // the library says so itself when it loads
    }
}

std::string usbLockName(const std::string& port) { return "cv1-bridge-usb-" + port + ".lock"; }

std::optional<std::string> onlyCh341Port(usb::UsbHost& host) {
    std::vector<usb::UsbDeviceInfo> bridges;
    for (const usb::UsbDeviceInfo& device : host.devices())
        if (device.isCh341()) bridges.push_back(device);
    // With two bridges plugged in, neither port may be picked: the result is empty, just as with
    // none.
    if (bridges.size() != 1) return std::nullopt;
    return bridges.front().path;
}

std::string heldText(const BridgeChoice& choice, const platform::LockHolder& holder) {
    std::string who = "another program";
    if (!holder.program.empty() && holder.processId != 0)
        who = holder.program + " (process " + std::to_string(holder.processId) + ")";
    else if (holder.processId != 0)
        who = "process " + std::to_string(holder.processId);
    // This happens when one process makes a second bridge on a device it already holds.
    if (holder.processId == platform::currentProcessId()) who += ", this program itself";
    return "the bridge " + choice.text + " is in use by " + who +
           ": one program at a time can open a bridge; end that program, or wait until it has ended, then try again";
}

}  // namespace

std::optional<std::string> bridgeLockName(const BridgeChoice& choice, usb::UsbHost* host,
                                          const platform::DynamicLibrary* library) {
    switch (choice.kind) {
        case BridgeKind::Simulated:
        case BridgeKind::UsbSimulated: return simulatorLockName(choice.simulator, 0);
        case BridgeKind::Usb:
            if (choice.usbPort) return usbLockName(*choice.usbPort);
            if (host == nullptr) return std::nullopt;
            if (const auto port = onlyCh341Port(*host)) return usbLockName(*port);
            return std::nullopt;
        case BridgeKind::Vendor:
        case BridgeKind::Library: {
            // A library that is not there, or that cannot open a device,
            // reaches none: there is nothing to keep others off.
            if (library == nullptr || !opensDevices(*library)) return std::nullopt;
            // Asked before the vendor name is built: a simulator library with flash=FILE in
            // CV1_SIM must share its lock with sim: on the same file, not with a vendor device of
            // the same index.
            if (followsProgramClock(*library)) return simulatorLibraryLockName(choice.device());
            return "cv1-bridge-vendor-" + std::to_string(choice.device()) + ".lock";
        }
    }
    return std::nullopt;
}

std::unique_ptr<platform::ProcessLock> lockBridge(const BridgeChoice& choice, usb::UsbHost* host,
                                                  const platform::DynamicLibrary* library) {
    const std::optional<std::string> name = bridgeLockName(choice, host, library);
    // A null result means there is no lock to hold; a lock that is held by someone else throws
    // instead.
    if (!name) return nullptr;
    platform::LockHolder holder;
    std::unique_ptr<platform::ProcessLock> lock = platform::ProcessLock::take(*name, holder);
    if (!lock) throw BridgeInUse(heldText(choice, holder));
    return lock;
}

}  // namespace cv1
