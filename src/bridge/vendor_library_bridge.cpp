#include "bridge/vendor_library_bridge.h"

#include <array>
#include <mutex>
#include <utility>

namespace cv1 {

namespace {

// The library's notify routine carries no context pointer, only the device
// index it was registered for, so each index 0-15 gets a plain function of its
// own that forwards to the routine registered for that index. Sessions on
// different indexes each get their own events; for one index the bridge that
// registered last owns the target, and only it may clear it.
constexpr std::uint32_t NotifyIndexes = 16;
std::mutex notifyMutex;
std::array<DeviceNotifyRoutine, NotifyIndexes> notifyTargets;
std::array<const void*, NotifyIndexes> notifyOwners{};

// The call is made under the lock, so that once a bridge has cleared the
// target no event can still be on its way into cells that are gone; the
// routine only stores one value.
template <std::uint32_t Index>
void CV1_VENDOR_CALL forwardNotify(vendor::ULong eventStatus) {
    std::lock_guard lock(notifyMutex);
    if (notifyTargets[Index]) notifyTargets[Index](eventStatus);
}

template <std::uint32_t... Indexes>
constexpr std::array<vendor::NotifyRoutine, NotifyIndexes> forwarders(std::integer_sequence<std::uint32_t, Indexes...>) {
    return {&forwardNotify<Indexes>...};
}
constexpr auto notifyForwarders = forwarders(std::make_integer_sequence<std::uint32_t, NotifyIndexes>());

template <typename Fn>
bool lookUp(const platform::DynamicLibrary& library, const char* name, Fn& slot, std::string& problem) {
    slot = reinterpret_cast<Fn>(library.symbol(name));
    if (slot == nullptr && problem.empty()) problem = std::string("the bridge library has no entry point ") + name;
    return slot != nullptr;
}

}  // namespace

VendorLibraryBridge::VendorLibraryBridge(std::string libraryName) : libraryName_(std::move(libraryName)) { load(); }

VendorLibraryBridge::~VendorLibraryBridge() {
    if (!notifyWanted_) return;
    std::lock_guard lock(notifyMutex);
    if (notifyOwners[notifyIndex_] != this) return;
    if (usable()) entry_.setDeviceNotify(notifyIndex_, nullptr, nullptr);
    notifyTargets[notifyIndex_] = nullptr;
    notifyOwners[notifyIndex_] = nullptr;
}

void VendorLibraryBridge::load() {
    entry_ = {};
    problem_.clear();
    library_ = platform::DynamicLibrary::load(libraryName_);
    if (!library_.loaded()) {
        problem_ = "cannot load the bridge library " + libraryName_ + ": " + library_.error();
        return;
    }
    lookUp(library_, "CH341OpenDevice", entry_.openDevice, problem_);
    lookUp(library_, "CH341CloseDevice", entry_.closeDevice, problem_);
    lookUp(library_, "CH341GetVerIC", entry_.getVerIC, problem_);
    lookUp(library_, "CH341SetStream", entry_.setStream, problem_);
    lookUp(library_, "CH341StreamI2C", entry_.streamI2C, problem_);
    lookUp(library_, "CH341GetInput", entry_.getInput, problem_);
    lookUp(library_, "CH341SetOutput", entry_.setOutput, problem_);
    lookUp(library_, "CH341SetDeviceNotify", entry_.setDeviceNotify, problem_);
    if (!usable()) problem_ += " (" + libraryName_ + ")";
}

void VendorLibraryBridge::registerNotify() {
    if (notifyWanted_ && usable()) entry_.setDeviceNotify(notifyIndex_, nullptr, notifyForwarders[notifyIndex_]);
}

bool VendorLibraryBridge::CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) {
    if (index >= NotifyIndexes) return false;
    // An empty routine unregisters: the library then has no routine to call.
    const bool wanted = static_cast<bool>(routine);
    {
        std::lock_guard lock(notifyMutex);
        notifyTargets[index] = std::move(routine);
        notifyOwners[index] = wanted ? this : nullptr;
    }
    notifyIndex_ = index;
    notifyWanted_ = wanted;
    if (!usable()) return false;
    return entry_.setDeviceNotify(index, nullptr, wanted ? notifyForwarders[index] : nullptr) != 0;
}

bool VendorLibraryBridge::CH341OpenDevice(std::uint32_t index) {
    if (!usable()) return false;
    void* handle = entry_.openDevice(index);
    // The library answers INVALID_HANDLE_VALUE (all bits set) when it fails.
    return handle != nullptr && handle != reinterpret_cast<void*>(~std::uintptr_t{0});
}

void VendorLibraryBridge::CH341CloseDevice(std::uint32_t index) {
    if (usable()) entry_.closeDevice(index);
}

std::uint32_t VendorLibraryBridge::CH341GetVerIC(std::uint32_t index) {
    return usable() ? entry_.getVerIC(index) : 0;
}

bool VendorLibraryBridge::CH341SetStream(std::uint32_t index, std::uint32_t mode) {
    return usable() && entry_.setStream(index, mode) != 0;
}

bool VendorLibraryBridge::CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                                         std::span<std::uint8_t> read) {
    if (!usable()) return false;
    // The library takes a non-const write buffer but does not change it.
    return entry_.streamI2C(index, static_cast<vendor::ULong>(write.size()), const_cast<std::uint8_t*>(write.data()),
                            static_cast<vendor::ULong>(read.size()), read.data()) != 0;
}

bool VendorLibraryBridge::CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) {
    if (!usable()) return false;
    vendor::ULong states = pinStates;
    const bool ok = entry_.getInput(index, &states) != 0;
    pinStates = states;
    return ok;
}

bool VendorLibraryBridge::CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                                         std::uint32_t data) {
    return usable() && entry_.setOutput(index, enable, directionMask, data) != 0;
}

void VendorLibraryBridge::reload() {
    if (notifyWanted_ && usable()) entry_.setDeviceNotify(0, nullptr, nullptr);
    // Unload first: loading again while the old copy is held would only raise
    // its reference count and the library would never start afresh.
    entry_ = {};
    library_.unload();
    load();
    registerNotify();
}

}  // namespace cv1
