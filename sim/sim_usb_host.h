#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ch341_chip_model.h"
#include "usb/usb_device.h"

namespace cv1::sim {

// A USB bus with one simulated CH341 on it (at port "1-1" unless told
// otherwise), and room for more devices to test choosing among them. Plug
// and unplug events reach the watching routine on the caller's thread.
class SimUsbHost final : public usb::UsbHost {
public:
    static constexpr const char* DefaultPath = "1-1";

    SimUsbHost(std::shared_ptr<Ch341ChipModel> chip, bool plugged, std::string path = DefaultPath);

    std::vector<usb::UsbDeviceInfo> devices() override;
    usb::OpenResult open(const std::string& path) override;
    void watch(HotplugRoutine routine) override;

    // Another device on the bus; it cannot be opened.
    void addDevice(usb::UsbDeviceInfo device);
    // That other device leaves, with its removal event.
    void removeDevice(const std::string& path);
    void plug();
    void unplug();
    bool plugged() const;

    // A chip presenting other endpoints than the CH341's own, as a clone might.
    void presentEndpoints(std::vector<usb::UsbEndpoint> endpoints) { endpoints_ = std::move(endpoints); }

    // Faults for the next open or transfer.
    void denyAccess(bool deny) { denyAccess_ = deny; }
    void vanishOnOpen() { vanishOnOpen_ = true; }
    void failNextTransfer(usb::UsbResult result) { nextFailure_ = result; }

    Ch341ChipModel& chip() { return *chip_; }

private:
    friend class SimUsbDevice;
    usb::UsbDeviceInfo chipInfo() const;
    void event(const usb::UsbDeviceInfo& device, bool arrived);

    std::shared_ptr<Ch341ChipModel> chip_;
    std::string path_;
    std::vector<usb::UsbDeviceInfo> others_;
    std::vector<usb::UsbEndpoint> endpoints_ = usb::ch341Endpoints();
    std::atomic<bool> plugged_;
    bool denyAccess_ = false;
    bool vanishOnOpen_ = false;
    usb::UsbResult nextFailure_ = usb::UsbResult::Ok;
    std::mutex watchMutex_;
    HotplugRoutine watcher_;
};

}  // namespace cv1::sim
