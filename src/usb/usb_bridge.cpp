#include "usb/usb_bridge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <utility>

#include "converter/state_cells.h"
#include "ch341/ch341_commands.h"
#include "usb/ch341_requirements.h"

namespace cv1::usb {

namespace {

constexpr std::uint32_t ClockHz[4] = {20'000, 100'000, 400'000, 750'000};
constexpr std::uint32_t BaseTimeoutMs = 1000;
// An answer left in the chip is there at once; a read that waits this long
// for one has found the endpoint empty.
constexpr std::uint32_t StaleAnswerTimeoutMs = 20;
// More than a whole earlier transfer's answer: a chip that goes on answering
// after this many packets is not holding a left-over answer but misbehaving.
constexpr int MostStalePackets = 256;

std::string hexId(const UsbDeviceInfo& device) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", device.vendor, device.product);
    return text;
}

}  // namespace

const char* describe(UsbResult result) {
    switch (result) {
        case UsbResult::Ok: return "done";
        case UsbResult::Gone: return "the device was unplugged";
        case UsbResult::Stalled: return "an endpoint stalled";
        case UsbResult::Short: return "the answer was short";
        case UsbResult::TimedOut: return "the device did not answer in time";
        case UsbResult::Failed: return "the transfer failed";
    }
    return "the transfer failed";
}

UsbBridge::UsbBridge(std::unique_ptr<UsbHost> host, std::optional<std::string> path, bool combineTransfers)
    : host_(std::move(host)), path_(std::move(path)), combineTransfers_(combineTransfers) {}

UsbBridge::~UsbBridge() {
    host_->watch({});
    std::lock_guard lock(mutex_);
    device_.reset();
}

// Called under the lock, so that once the routine has been cleared no event
// is still on its way into cells that are gone; the routine only stores one
// value.
void UsbBridge::notify(std::uint32_t event) {
    std::lock_guard lock(notifyMutex_);
    if (notify_) notify_(event);
}

void UsbBridge::setOpenedPath(std::string path) {
    std::lock_guard lock(notifyMutex_);
    openedPath_ = std::move(path);
}

bool UsbBridge::CH341SetDeviceNotify(std::uint32_t, DeviceNotifyRoutine routine) {
    const bool wanted = static_cast<bool>(routine);
    {
        std::lock_guard lock(notifyMutex_);
        notify_ = std::move(routine);
    }
    if (!wanted) {
        host_->watch({});
        return true;
    }
    // Runs on the host's event thread: it must not wait for a transfer, so it
    // only marks the open device as gone and passes the event on.
    host_->watch([this](const UsbDeviceInfo& device, bool arrived) {
        if (!device.isCh341() || (path_ && device.path != *path_)) return;
        if (!arrived) {
            // Another CH341 leaving is none of this bridge's business.
            std::lock_guard lock(notifyMutex_);
            if (!openedPath_.empty() && device.path != openedPath_) return;
            removed_.store(true);
        }
        notify(eventCode(arrived ? DeviceEvent::Arrived : DeviceEvent::Removed));
    });
    return true;
}

std::optional<UsbDeviceInfo> UsbBridge::choose(std::vector<UsbDeviceInfo> devices) {
    if (path_) {
        const auto at = std::find_if(devices.begin(), devices.end(),
                                     [&](const UsbDeviceInfo& device) { return device.path == *path_; });
        if (at == devices.end()) {
            problem_ = "no USB device at port " + *path_ + "; plug the CH341 bridge in there or name its port";
            return std::nullopt;
        }
        if (!at->isCh341()) {
            problem_ = "the USB device at port " + *path_ + " is " + hexId(*at) +
                       ", not a CH341 bridge (1A86:5512) in I2C mode";
            return std::nullopt;
        }
        return *at;
    }
    std::vector<UsbDeviceInfo> bridges;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(bridges),
                 [](const UsbDeviceInfo& device) { return device.isCh341(); });
    if (bridges.empty()) {
        problem_ = "no CH341 bridge (USB 1A86:5512) is plugged in";
        return std::nullopt;
    }
    if (bridges.size() > 1) {
        std::string ports;
        for (const UsbDeviceInfo& bridge : bridges) ports += (ports.empty() ? "" : ", ") + bridge.path;
        problem_ = "several CH341 bridges are plugged in (at ports " + ports + "); choose one with --bridge usb:" +
                   bridges.front().path;
        return std::nullopt;
    }
    return bridges.front();
}

bool UsbBridge::CH341OpenDevice(std::uint32_t) {
    std::lock_guard lock(mutex_);
    if (usable()) return true;
    const std::optional<UsbDeviceInfo> chosen = choose(host_->devices());
    if (!chosen) return false;
    OpenResult opened = host_->open(chosen->path);
    if (!opened.device) {
        problem_ = opened.problem;
        return false;
    }
    // A chip that would take the stream in other packets, or not at all, is
    // refused here with its reason rather than left to time out later.
    if (std::string problem = endpointProblem(opened.endpoints, chosen->path); !problem.empty()) {
        problem_ = problem + "; use a CH341 bridge, or the clone's own vendor library (--bridge vendor or lib:PATH)";
        return false;
    }
    std::uint16_t version = 0;
    if (const UsbResult result = readChipVersion(*opened.device, version); result != UsbResult::Ok) {
        problem_ = "the CH341 bridge at port " + chosen->path + " stopped answering (" + describe(result) +
                   "); unplug it and plug it in again";
        return false;
    }
    if (std::string problem = versionProblem(version, chosen->path); !problem.empty()) {
        problem_ = std::move(problem);
        return false;
    }
    device_ = std::move(opened.device);
    openPath_ = chosen->path;
    setOpenedPath(openPath_);
    problem_.clear();
    removed_.store(false);
    return startClean();
}

bool UsbBridge::startClean() {
    pending_.stream().stopCondition();
    if (!send(false)) return false;
    std::array<std::uint8_t, ch341::PacketSize> stale{};
    for (int packet = 0; packet < MostStalePackets; ++packet) {
        std::size_t got = 0;
        const UsbResult result = device_->readIn(stale, got, StaleAnswerTimeoutMs);
        if (result == UsbResult::TimedOut || (result == UsbResult::Ok && got == 0)) return true;
        if (result != UsbResult::Ok) {
            fail(result);
            return false;
        }
    }
    fail(UsbResult::Failed);
    return false;
}

bool UsbBridge::add(std::span<const std::uint8_t> write, std::span<std::uint8_t> read, bool queued) {
    if (!pending_.roomFor(write.size(), read.size()) && !send(false)) return false;
    pending_.add(write, read, queued);
    return true;
}

void UsbBridge::CH341CloseDevice(std::uint32_t) {
    std::lock_guard lock(mutex_);
    if (usable()) send(true);
    setOpenedPath({});
    device_.reset();
    pending_.discard();
}

bool UsbBridge::usable() {
    if (device_ && removed_.load()) lose();
    return device_ != nullptr;
}

void UsbBridge::lose() {
    setOpenedPath({});
    device_.reset();
    pending_.discard();
    problem_ = "the CH341 bridge at port " + openPath_ + " was unplugged";
}

void UsbBridge::fail(UsbResult result) {
    // Whatever went wrong, the chip's command stream is out of step now: the
    // device is given up as if unplugged, and the operator told how to start
    // again. The converter shows as unconnected until it arrives again.
    lose();
    if (result != UsbResult::Gone)
        problem_ = "the CH341 bridge at port " + openPath_ + " stopped answering (" + describe(result) +
                   "); unplug it and plug it in again";
    notify(eventCode(DeviceEvent::Removed));
}

std::uint32_t UsbBridge::timeoutMs(const Ch341Exchange& exchange) const {
    const std::uint64_t busMs = std::uint64_t{exchange.busBytes} * 9 * 1000 / ClockHz[speed_ & 3];
    return static_cast<std::uint32_t>(BaseTimeoutMs + 2 * busMs + exchange.pausedUs / 1000);
}

bool UsbBridge::send(bool waitForChip) {
    if (pending_.empty()) return true;
    Ch341Exchange exchange = pending_.take(waitForChip);
    const UsbResult result = device_->exchange(exchange.out, exchange.answer, timeoutMs(exchange));
    if (result != UsbResult::Ok) {
        fail(result);
        return false;
    }
    tally_ += exchange.settle();
    answer_ = std::move(exchange.answer);
    return true;
}

std::uint32_t UsbBridge::CH341GetVerIC(std::uint32_t) {
    std::lock_guard lock(mutex_);
    if (!usable() || !send(true)) return 0;
    std::array<std::uint8_t, 2> version{};
    const UsbResult result = device_->controlIn(ch341::ReadVersionRequest, version);
    if (result != UsbResult::Ok) {
        fail(result);
        return 0;
    }
    return static_cast<std::uint32_t>(version[0] | (version[1] << 8));
}

bool UsbBridge::CH341SetStream(std::uint32_t, std::uint32_t mode) {
    std::lock_guard lock(mutex_);
    if (!usable()) return false;
    pending_.stream().setSpeed(mode);
    const bool sent = send(false);
    if (sent) speed_ = mode & 3;
    return sent;
}

bool UsbBridge::CH341StreamI2C(std::uint32_t, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    std::lock_guard lock(mutex_);
    if (!usable() || write.empty()) return false;
    // A write while batching waits for the batch, and its caller is told it
    // was done; whether anything acknowledged it is counted once it is sent.
    const bool queued = batching_ && read.empty();
    if (!add(write, read, queued)) return false;
    if (queued) return true;
    tally_.directAcknowledged = true;
    return send(false) && tally_.directAcknowledged;
}

bool UsbBridge::queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
    std::unique_lock lock(mutex_);
    if (!batching_) {
        lock.unlock();
        return CH341StreamI2C(index, write, read);
    }
    return usable() && !write.empty() && add(write, read, true);
}

std::uint64_t UsbBridge::takeUnansweredQueued() {
    std::lock_guard lock(mutex_);
    return std::exchange(tally_.unansweredQueued, 0);
}

bool UsbBridge::CH341GetInput(std::uint32_t, std::uint32_t& pinStates) {
    std::lock_guard lock(mutex_);
    if (!usable()) return false;
    const std::size_t at = pending_.stream().status();
    if (!send(false)) return false;
    pinStates = static_cast<std::uint32_t>(answer_[at] | (answer_[at + 1] << 8) | (answer_[at + 2] << 16));
    return true;
}

bool UsbBridge::CH341SetOutput(std::uint32_t, std::uint32_t enable, std::uint32_t directionMask, std::uint32_t data) {
    std::lock_guard lock(mutex_);
    if (!usable()) return false;
    pending_.stream().setOutput(enable, directionMask, data);
    return send(false);
}

void UsbBridge::reload() {
    // Nothing stands between this bridge and the bus: the next open
    // enumerates afresh.
    std::lock_guard lock(mutex_);
    setOpenedPath({});
    device_.reset();
    pending_.discard();
}

std::string UsbBridge::loadProblem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

void UsbBridge::beginBatch() {
    std::lock_guard lock(mutex_);
    batching_ = combineTransfers_;
}

void UsbBridge::endBatch() {
    std::lock_guard lock(mutex_);
    if (usable()) send(true);
    batching_ = false;
}

void UsbBridge::flush() {
    std::lock_guard lock(mutex_);
    if (usable()) send(true);
}

void UsbBridge::pauseStream(std::uint32_t microseconds) {
    std::lock_guard lock(mutex_);
    if (batching_ && usable()) pending_.stream().pause(microseconds);
}

}  // namespace cv1::usb
