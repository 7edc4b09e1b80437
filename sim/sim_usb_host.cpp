#include "sim_usb_host.h"

#include <utility>

namespace cv1::sim {

using usb::UsbResult;

// The opened chip: every transfer goes to the model while it is plugged in.
class SimUsbDevice final : public usb::UsbDevice {
public:
    explicit SimUsbDevice(SimUsbHost& host) : host_(host) {}

    UsbResult exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in, std::uint32_t) override {
        if (const UsbResult failure = takeFailure(); failure != UsbResult::Ok) return failure;
        const UsbResult result = host_.chip_->exchange(out, in);
        if (host_.chip_->unplugDue() && host_.plugged()) host_.unplug();
        return result;
    }

    UsbResult readIn(std::span<std::uint8_t> buffer, std::size_t& got, std::uint32_t) override {
        got = 0;
        if (const UsbResult failure = takeFailure(); failure != UsbResult::Ok) return failure;
        return host_.chip_->readIn(buffer, got);
    }

    UsbResult controlIn(std::uint8_t request, std::span<std::uint8_t> data) override {
        if (const UsbResult failure = takeFailure(); failure != UsbResult::Ok) return failure;
        return host_.chip_->controlIn(request, data);
    }

private:
    UsbResult takeFailure() {
        if (!host_.plugged()) return UsbResult::Gone;
        return std::exchange(host_.nextFailure_, UsbResult::Ok);
    }

    SimUsbHost& host_;
};

SimUsbHost::SimUsbHost(std::shared_ptr<Ch341ChipModel> chip, bool plugged, std::string path)
    : chip_(std::move(chip)), path_(std::move(path)), plugged_(plugged) {}

usb::UsbDeviceInfo SimUsbHost::chipInfo() const {
    return {path_, "/dev/bus/usb/001/002", usb::Ch341Vendor, usb::Ch341Product};
}

std::vector<usb::UsbDeviceInfo> SimUsbHost::devices() {
    std::vector<usb::UsbDeviceInfo> all = others_;
    if (plugged_) all.push_back(chipInfo());
    return all;
}

usb::OpenResult SimUsbHost::open(const std::string& path) {
    usb::OpenResult result;
    if (!plugged_ || path != path_) {
        result.problem = "no device at port " + path;
        result.failure = usb::OpenResult::Failure::Gone;
        return result;
    }
    if (vanishOnOpen_) {
        vanishOnOpen_ = false;
        unplug();
        result.problem = "the CH341 bridge at port " + path + " went away while it was being opened";
        result.failure = usb::OpenResult::Failure::Gone;
        return result;
    }
    if (denyAccess_) {
        result.problem = "no permission to open " + chipInfo().node + " (the CH341 bridge at port " + path +
                         "); install the udev rule from the README, or run as root";
        result.failure = usb::OpenResult::Failure::NoPermission;
        return result;
    }
    result.device = std::make_unique<SimUsbDevice>(*this);
    result.endpoints = endpoints_;
    return result;
}

void SimUsbHost::watch(HotplugRoutine routine) {
    std::lock_guard lock(watchMutex_);
    watcher_ = std::move(routine);
}

void SimUsbHost::addDevice(usb::UsbDeviceInfo device) { others_.push_back(std::move(device)); }

void SimUsbHost::removeDevice(const std::string& path) {
    for (auto at = others_.begin(); at != others_.end(); ++at) {
        if (at->path != path) continue;
        const usb::UsbDeviceInfo gone = *at;
        others_.erase(at);
        event(gone, false);
        return;
    }
}

void SimUsbHost::event(const usb::UsbDeviceInfo& device, bool arrived) {
    HotplugRoutine routine;
    {
        std::lock_guard lock(watchMutex_);
        routine = watcher_;
    }
    if (routine) routine(device, arrived);
}

void SimUsbHost::plug() {
    chip_->replugged();
    plugged_ = true;
    event(chipInfo(), true);
}

void SimUsbHost::unplug() {
    plugged_ = false;
    event(chipInfo(), false);
}

bool SimUsbHost::plugged() const { return plugged_; }

}  // namespace cv1::sim
