#include "bridge/vendor_library_bridge.h"

#include <array>
#include <mutex>
#include <utility>

#include "ch341/ch341_commands.h"

namespace cv1 {

namespace {

// The library's notify routine carries no context pointer, only the device
// index it was registered for, so each index 0-15 gets a plain function of its
// own that forwards to the routine registered for that index. Sessions on
// different indexes each get their own events; for one index the bridge that
// registered last owns the target, and only it may clear it.
constexpr std::uint32_t NotifyIndexes = vendor::DeviceIndexes;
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

std::uint64_t CV1_VENDOR_CALL clockNow(const void* clock) { return static_cast<const Clock*>(clock)->monotonicMs(); }

template <typename Fn>
bool lookUp(const platform::DynamicLibrary& library, const char* name, Fn& slot, std::string& problem) {
    slot = reinterpret_cast<Fn>(library.symbol(name));
    if (slot == nullptr && problem.empty()) problem = std::string("the bridge library has no entry point ") + name;
    return slot != nullptr;
}

}  // namespace

VendorLibraryBridge::VendorLibraryBridge(std::string libraryName, bool allowCombined, const Clock* hostClock)
    : libraryName_(std::move(libraryName)), hostClock_(hostClock), allowCombined_(allowCombined) {
    load();
}

VendorLibraryBridge::VendorLibraryBridge(platform::DynamicLibrary library, std::string libraryName,
                                         bool allowCombined, const Clock* hostClock)
    : libraryName_(std::move(libraryName)), hostClock_(hostClock), allowCombined_(allowCombined) {
    take(std::move(library));
}

VendorLibraryBridge::VendorLibraryBridge(const vendor::EntryPoints& entryPoints, std::string name, bool allowCombined)
    : libraryName_(std::move(name)), entry_(entryPoints), inProcess_(true), allowCombined_(allowCombined) {}

VendorLibraryBridge::~VendorLibraryBridge() {
    releaseHostClock();
    if (!notifyWanted_) return;
    std::lock_guard lock(notifyMutex);
    if (notifyOwners[notifyIndex_] != this) return;
    if (usable()) entry_.setDeviceNotify(notifyIndex_, nullptr, nullptr);
    notifyTargets[notifyIndex_] = nullptr;
    notifyOwners[notifyIndex_] = nullptr;
}

void VendorLibraryBridge::load() { take(platform::DynamicLibrary::load(libraryName_)); }

void VendorLibraryBridge::take(platform::DynamicLibrary library) {
    entry_ = {};
    problem_.clear();
    library_ = std::move(library);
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
    entry_.writeData = reinterpret_cast<vendor::WriteDataFn>(library_.symbol("CH341WriteData"));
    entry_.writeRead = reinterpret_cast<vendor::WriteReadFn>(library_.symbol("CH341WriteRead"));
    followClock_ = reinterpret_cast<vendor::FollowClockFn>(library_.symbol(vendor::FollowClockEntryPoint));
    clockFollowed_.reset();
}

void VendorLibraryBridge::followHostClock(std::uint32_t index) {
    if (followClock_ == nullptr || hostClock_ == nullptr || index >= clockFollowed_.size() || clockFollowed_[index])
        return;
    followClock_(index, &clockNow, hostClock_);
    clockFollowed_.set(index);
}

void VendorLibraryBridge::releaseHostClock() {
    if (followClock_ == nullptr) return;
    for (std::uint32_t index = 0; index < clockFollowed_.size(); ++index)
        if (clockFollowed_[index]) followClock_(index, nullptr, nullptr);
    clockFollowed_.reset();
}

void VendorLibraryBridge::registerNotify() {
    if (!notifyWanted_ || !usable()) return;
    followHostClock(notifyIndex_);
    entry_.setDeviceNotify(notifyIndex_, nullptr, notifyForwarders[notifyIndex_]);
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
    followHostClock(index);
    return entry_.setDeviceNotify(index, nullptr, wanted ? notifyForwarders[index] : nullptr) != 0;
}

bool VendorLibraryBridge::CH341OpenDevice(std::uint32_t index) {
    if (!usable()) return false;
    followHostClock(index);
    void* handle = entry_.openDevice(index);
    // The library answers INVALID_HANDLE_VALUE (all bits set) when it fails.
    return handle != nullptr && handle != reinterpret_cast<void*>(~std::uintptr_t{0});
}

void VendorLibraryBridge::CH341CloseDevice(std::uint32_t index) {
    if (!usable()) return;
    send(true);
    entry_.closeDevice(index);
}

std::uint32_t VendorLibraryBridge::CH341GetVerIC(std::uint32_t index) {
    if (!usable()) return 0;
    send(false);
    return entry_.getVerIC(index);
}

bool VendorLibraryBridge::CH341SetStream(std::uint32_t index, std::uint32_t mode) {
    if (!usable()) return false;
    send(false);
    if (entry_.setStream(index, mode) == 0) return false;
    // The stream needs the clock for the settling delays of the slowest one.
    pending_.stream().setSpeed(mode);
    pending_.stream().discard();
    return true;
}

bool VendorLibraryBridge::CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                                         std::span<std::uint8_t> read) {
    if (!usable()) return false;
    if (combining() && !write.empty()) {
        // A write waits for the batch, and its caller is told it was done;
        // whether anything acknowledged it is counted once it is sent.
        if (read.empty()) return add(index, write, read, true);
        tally_.directAcknowledged = true;
        return add(index, write, read, false) && send(false) && tally_.directAcknowledged;
    }
    send(false);
    // The library takes a non-const write buffer but does not change it.
    return entry_.streamI2C(index, static_cast<vendor::ULong>(write.size()), const_cast<std::uint8_t*>(write.data()),
                            static_cast<vendor::ULong>(read.size()), read.data()) != 0;
}

bool VendorLibraryBridge::CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) {
    if (!usable()) return false;
    send(false);
    vendor::ULong states = pinStates;
    const bool ok = entry_.getInput(index, &states) != 0;
    pinStates = states;
    return ok;
}

bool VendorLibraryBridge::CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                                         std::uint32_t data) {
    if (!usable()) return false;
    send(false);
    return entry_.setOutput(index, enable, directionMask, data) != 0;
}

void VendorLibraryBridge::reload() {
    // Only this bridge's own index: a session on another device of the same
    // library keeps its routine.
    if (notifyWanted_ && usable()) entry_.setDeviceNotify(notifyIndex_, nullptr, nullptr);
    // Another library image is another connection: its raw stream calls
    // have to prove themselves again.
    pending_.discard();
    combined_ = false;
    // Unload first: loading again while the old copy is held would only raise
    // its reference count and the library would never start afresh.
    if (!inProcess_) {
        entry_ = {};
        library_.unload();
        load();
    }
    registerNotify();
}

bool VendorLibraryBridge::offersCombined() const {
    return allowCombined_ && usable() && entry_.writeData != nullptr && entry_.writeRead != nullptr;
}

void VendorLibraryBridge::useCombined(bool use) {
    if (!use) send(true);
    combined_ = use && offersCombined();
}

bool VendorLibraryBridge::add(std::uint32_t index, std::span<const std::uint8_t> write, std::span<std::uint8_t> read,
                              bool queued) {
    if (!pending_.roomFor(write.size(), read.size()) && !send(false)) return false;
    streamIndex_ = index;
    pending_.add(write, read, queued);
    return true;
}

bool VendorLibraryBridge::send(bool waitForChip) {
    if (pending_.empty()) return true;
    Ch341Exchange exchange = pending_.take(waitForChip);
    const bool sent = sendThrough(exchange);
    // A call that failed leaves no way to tell which of its transactions
    // were done, so none counts as done.
    tally_ += sent ? exchange.settle() : exchange.lost();
    return sent;
}

bool VendorLibraryBridge::sendThrough(Ch341Exchange& exchange) {
    auto* out = exchange.out.data();
    const auto outLength = static_cast<vendor::ULong>(exchange.out.size());
    if (exchange.answer.empty()) {
        vendor::ULong written = outLength;
        return entry_.writeData(streamIndex_, out, &written) != 0 && written == outLength;
    }
    vendor::ULong got = 0;
    return entry_.writeRead(streamIndex_, outLength, out, static_cast<vendor::ULong>(ch341::PacketSize),
                            static_cast<vendor::ULong>(exchange.answerPackets), &got, exchange.answer.data()) != 0 &&
           got == exchange.answer.size();
}

void VendorLibraryBridge::endBatch() {
    if (usable()) send(true);
    held_ = false;
}

void VendorLibraryBridge::flush() {
    if (usable()) send(true);
}

void VendorLibraryBridge::pauseStream(std::uint32_t microseconds) {
    if (combining() && usable()) pending_.stream().pause(microseconds);
}

bool VendorLibraryBridge::queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                                         std::span<std::uint8_t> read) {
    if (!combining() || write.empty()) return CH341StreamI2C(index, write, read);
    return usable() && add(index, write, read, true);
}

std::uint64_t VendorLibraryBridge::takeUnansweredQueued() { return std::exchange(tally_.unansweredQueued, 0); }

}  // namespace cv1
