#include "usb/libusb_host.h"

#include <libusb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "usb/answer_queue.h"
#include "ch341/ch341_commands.h"

namespace cv1::usb {

namespace {

constexpr unsigned char BulkOut = Ch341BulkOut;
constexpr unsigned char BulkIn = Ch341BulkIn;
constexpr int Interface = 0;
constexpr unsigned ControlTimeoutMs = 1000;
constexpr std::uint8_t VendorRead = static_cast<std::uint8_t>(LIBUSB_ENDPOINT_IN) |
                                    static_cast<std::uint8_t>(LIBUSB_REQUEST_TYPE_VENDOR) |
                                    static_cast<std::uint8_t>(LIBUSB_RECIPIENT_DEVICE);

std::string portPath(libusb_device* device) {
    std::uint8_t ports[8];
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < depth; ++i) path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return path;
}

std::string nodeOf(libusb_device* device) {
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(device),
                  libusb_get_device_address(device));
    return node;
}

// The kernel driver bound to the chip's interface, from sysfs.
std::string boundDriver(const std::string& path) {
    std::error_code error;
    const std::filesystem::path link =
        std::filesystem::read_symlink("/sys/bus/usb/devices/" + path + ":1." + std::to_string(Interface) + "/driver", error);
    return error ? std::string("a kernel driver") : link.filename().string();
}

UsbDeviceInfo describeDevice(libusb_device* device) {
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device, &descriptor);
    return {portPath(device), nodeOf(device), descriptor.idVendor, descriptor.idProduct};
}

// The endpoints of the chip's interface in its active configuration.
std::vector<UsbEndpoint> interfaceEndpoints(libusb_device* device) {
    std::vector<UsbEndpoint> endpoints;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 || config == nullptr) return endpoints;
    if (config->bNumInterfaces > Interface && config->interface[Interface].num_altsetting > 0) {
        const libusb_interface_descriptor& setting = config->interface[Interface].altsetting[0];
        for (int i = 0; i < setting.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor& endpoint = setting.endpoint[i];
            endpoints.push_back({endpoint.bEndpointAddress, endpoint.wMaxPacketSize,
                                 (endpoint.bmAttributes & 0x03) == LIBUSB_TRANSFER_TYPE_BULK});
        }
    }
    libusb_free_config_descriptor(config);
    return endpoints;
}

UsbResult fromTransferStatus(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED: return UsbResult::Ok;
        case LIBUSB_TRANSFER_NO_DEVICE: return UsbResult::Gone;
        case LIBUSB_TRANSFER_STALL: return UsbResult::Stalled;
        case LIBUSB_TRANSFER_TIMED_OUT: return UsbResult::TimedOut;
        default: return UsbResult::Failed;
    }
}

UsbResult fromError(int error) {
    switch (error) {
        case LIBUSB_ERROR_NO_DEVICE: return UsbResult::Gone;
        case LIBUSB_ERROR_PIPE: return UsbResult::Stalled;
        case LIBUSB_ERROR_TIMEOUT: return UsbResult::TimedOut;
        default: return UsbResult::Failed;
    }
}

// The OUT transfer in flight. Its completion routine may run on the host's
// event thread while the exchanging thread waits: `finished` hands the other
// members over between them.
struct Flight {
    void begin(libusb_transfer* submitted, std::size_t bytes) {
        transfer = submitted;
        wanted = bytes;
        result = UsbResult::Ok;
        finished.store(false);
    }
    void end(UsbResult outcome) {
        result = outcome;
        finished.store(true);
    }

    libusb_transfer* transfer = nullptr;
    std::size_t wanted = 0;
    UsbResult result = UsbResult::Ok;
    std::atomic<bool> finished{true};
};

using TransferPointer = std::unique_ptr<libusb_transfer, decltype(&libusb_free_transfer)>;

TransferPointer newTransfer() { return {libusb_alloc_transfer(0), &libusb_free_transfer}; }

class LibusbDevice final : public UsbDevice {
public:
    LibusbDevice(libusb_context* context, libusb_device_handle* handle, bool reattach)
        : context_(context), handle_(handle), reattach_(reattach) {
        for (std::size_t i = 0; i < AnswerQueue::Depth; ++i) {
            ring_[i].transfer = newTransfer();
            if (!ring_[i].transfer) throw std::bad_alloc();
            libusb_fill_bulk_transfer(ring_[i].transfer.get(), handle_, BulkIn, ring_[i].packet.data(),
                                      static_cast<int>(ring_[i].packet.size()), &finishedIn, this, 0);
        }
    }

    ~LibusbDevice() override {
        libusb_release_interface(handle_, Interface);
        // Hand the chip back to the kernel's driver: on mainline kernels that
        // is spi-ch341, which binds 1A86:5512 and whose probe sets the chip
        // to 100 kHz again; the next arrival sets the chosen clock anew.
        if (reattach_) libusb_attach_kernel_driver(handle_, Interface);
        libusb_close(handle_);
    }

    UsbResult exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in, std::uint32_t timeoutMs) override;

    UsbResult readIn(std::span<std::uint8_t> buffer, std::size_t& got, std::uint32_t timeoutMs) override {
        int transferred = 0;
        const int error = libusb_bulk_transfer(handle_, BulkIn, buffer.data(), static_cast<int>(buffer.size()),
                                               &transferred, timeoutMs);
        got = static_cast<std::size_t>(transferred);
        if (error == LIBUSB_ERROR_PIPE) libusb_clear_halt(handle_, BulkIn);
        return error == 0 ? UsbResult::Ok : fromError(error);
    }

    UsbResult controlIn(std::uint8_t request, std::span<std::uint8_t> data) override {
        const int got = libusb_control_transfer(
            handle_, VendorRead, request, 0, 0,
            data.data(), static_cast<std::uint16_t>(data.size()), ControlTimeoutMs);
        if (got < 0) return fromError(got);
        return static_cast<std::size_t>(got) == data.size() ? UsbResult::Ok : UsbResult::Short;
    }

private:
    // One IN transfer of the ring, one packet in size.
    struct Slot {
        TransferPointer transfer{nullptr, &libusb_free_transfer};
        std::array<std::uint8_t, ch341::PacketSize> packet{};
        bool queued = false;
    };

    static void LIBUSB_CALL finishedOut(libusb_transfer* transfer);
    static void LIBUSB_CALL finishedIn(libusb_transfer* transfer);
    // Queues IN transfers while the answer wants more; a refused one
    // abandons the answer.
    void topUpIn();
    // Cancels the IN transfers still queued once no more packets are wanted.
    void cancelQueuedIn();
    bool idle();

    libusb_context* context_;
    libusb_device_handle* handle_;
    bool reattach_;
    Flight out_;
    // The answer's account and the ring's queued flags, touched by the
    // exchanging thread while it submits and by the completion routines.
    std::mutex inMutex_;
    AnswerQueue answer_;
    std::array<Slot, AnswerQueue::Depth> ring_;
    std::uint32_t timeoutMs_ = 0;
};

void LibusbDevice::topUpIn() {
    for (Slot& slot : ring_) {
        if (!answer_.wantsTransfer()) return;
        if (slot.queued) continue;
        slot.transfer->timeout = timeoutMs_;
        if (const int error = libusb_submit_transfer(slot.transfer.get()); error != 0) {
            answer_.abandon(fromError(error));
            return;
        }
        slot.queued = true;
        answer_.submitted();
    }
}

void LibusbDevice::cancelQueuedIn() {
    for (Slot& slot : ring_)
        if (slot.queued) libusb_cancel_transfer(slot.transfer.get());
}

bool LibusbDevice::idle() {
    std::lock_guard lock(inMutex_);
    return out_.finished.load() && answer_.queued() == 0;
}

void LIBUSB_CALL LibusbDevice::finishedOut(libusb_transfer* transfer) {
    auto* self = static_cast<LibusbDevice*>(transfer->user_data);
    UsbResult result = fromTransferStatus(transfer->status);
    if (result == UsbResult::Ok && static_cast<std::size_t>(transfer->actual_length) != self->out_.wanted)
        result = UsbResult::Short;
    if (result != UsbResult::Ok) {
        std::lock_guard lock(self->inMutex_);
        self->answer_.abandon(result);
        self->cancelQueuedIn();
    }
    self->out_.end(result);
}

void LIBUSB_CALL LibusbDevice::finishedIn(libusb_transfer* transfer) {
    auto* self = static_cast<LibusbDevice*>(transfer->user_data);
    std::lock_guard lock(self->inMutex_);
    Slot& slot = *std::find_if(self->ring_.begin(), self->ring_.end(),
                               [transfer](const Slot& s) { return s.transfer.get() == transfer; });
    slot.queued = false;
    const UsbResult result = fromTransferStatus(transfer->status);
    const auto got = static_cast<std::size_t>(result == UsbResult::Ok ? transfer->actual_length : 0);
    // Completions of one endpoint come in the order of submission, so this
    // is the next packet of the answer, whichever slot it landed in.
    self->answer_.completed(result, std::span(slot.packet).first(got));
    self->topUpIn();
    if (self->answer_.finished()) {
        self->cancelQueuedIn();
        if (self->answer_.result() != UsbResult::Ok && !self->out_.finished.load())
            libusb_cancel_transfer(self->out_.transfer);
    }
}

UsbResult LibusbDevice::exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in, std::uint32_t timeoutMs) {
    // The answer is collected while the commands are still going out: the
    // chip stops taking commands while its answers wait unread.
    TransferPointer outTransfer = newTransfer();
    if (!outTransfer) return UsbResult::Failed;
    out_.begin(outTransfer.get(), out.size());
    libusb_fill_bulk_transfer(outTransfer.get(), handle_, BulkOut, const_cast<std::uint8_t*>(out.data()),
                              static_cast<int>(out.size()), &finishedOut, this, timeoutMs);
    {
        // Every OUT packet answers at most one IN packet. The IN transfers go
        // first, so they are waiting when the first answer comes.
        std::lock_guard lock(inMutex_);
        timeoutMs_ = timeoutMs;
        const std::size_t outPackets = (out.size() + ch341::PacketSize - 1) / ch341::PacketSize;
        answer_.begin(in, outPackets);
        topUpIn();
        if (answer_.finished() && answer_.result() != UsbResult::Ok) {
            cancelQueuedIn();
            out_.end(answer_.result());
        }
    }
    if (!out_.finished.load()) {
        if (const int error = libusb_submit_transfer(outTransfer.get()); error != 0) {
            std::lock_guard lock(inMutex_);
            answer_.abandon(fromError(error));
            cancelQueuedIn();
            out_.end(fromError(error));
        }
    }
    // The transfers own buffers of the caller's: never return while one is
    // still in flight. Should event handling fail, they are cancelled and
    // their completion awaited. Either this thread or the host's event thread
    // runs the completion routines.
    bool cancelled = false;
    while (!idle()) {
        timeval tick{0, 100'000};
        const int error = libusb_handle_events_timeout_completed(context_, &tick, nullptr);
        if (error != 0 && error != LIBUSB_ERROR_INTERRUPTED && !cancelled) {
            std::lock_guard lock(inMutex_);
            if (!out_.finished.load()) libusb_cancel_transfer(outTransfer.get());
            answer_.abandon(UsbResult::Failed);
            cancelQueuedIn();
            cancelled = true;
        }
    }
    if (out_.result == UsbResult::Stalled) libusb_clear_halt(handle_, BulkOut);
    if (answer_.result() == UsbResult::Stalled) libusb_clear_halt(handle_, BulkIn);
    if (out_.result != UsbResult::Ok) return out_.result;
    return answer_.result();
}

class LibusbHost final : public UsbHost {
public:
    LibusbHost() {
        if (const int error = libusb_init(&context_); error != 0)
            throw std::runtime_error(std::string("cannot start libusb: ") + libusb_strerror(error));
        events_ = std::thread([this] {
            while (!stopping_.load()) {
                timeval tick{0, 200'000};
                libusb_handle_events_timeout_completed(context_, &tick, nullptr);
            }
        });
    }

    ~LibusbHost() override {
        watch({});
        stopping_.store(true);
        libusb_interrupt_event_handler(context_);
        events_.join();
        libusb_exit(context_);
    }

    std::vector<UsbDeviceInfo> devices() override {
        std::vector<UsbDeviceInfo> found;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context_, &list);
        for (ssize_t i = 0; i < count; ++i) found.push_back(describeDevice(list[i]));
        if (list != nullptr) libusb_free_device_list(list, 1);
        return found;
    }

    OpenResult open(const std::string& path) override;
    void watch(HotplugRoutine routine) override;

private:
    static int LIBUSB_CALL hotplugEvent(libusb_context*, libusb_device* device, libusb_hotplug_event event,
                                        void* self) {
        auto* host = static_cast<LibusbHost*>(self);
        std::lock_guard lock(host->watchMutex_);
        if (host->watcher_) host->watcher_(describeDevice(device), event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        return 0;
    }

    libusb_context* context_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread events_;
    std::mutex watchMutex_;
    HotplugRoutine watcher_;
    bool registered_ = false;
    libusb_hotplug_callback_handle hotplug_{};
};

OpenResult LibusbHost::open(const std::string& path) {
    OpenResult result;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_, &list);
    libusb_device* chosen = nullptr;
    for (ssize_t i = 0; i < count && chosen == nullptr; ++i)
        if (portPath(list[i]) == path) chosen = list[i];
    if (chosen == nullptr) {
        if (list != nullptr) libusb_free_device_list(list, 1);
        result.problem = "the CH341 bridge at port " + path + " went away before it could be opened";
        result.failure = OpenResult::Failure::Gone;
        return result;
    }
    const std::string node = nodeOf(chosen);
    result.endpoints = interfaceEndpoints(chosen);
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(chosen, &handle);
    libusb_free_device_list(list, 1);
    if (opened == LIBUSB_ERROR_ACCESS) {
        result.problem = "no permission to open " + node + " (the CH341 bridge at port " + path +
                         "); install 60-cv1-ch341.rules from the README into /etc/udev/rules.d and plug the bridge "
                         "in again, or run as root";
        result.failure = OpenResult::Failure::NoPermission;
        return result;
    }
    if (opened == LIBUSB_ERROR_NO_DEVICE || opened == LIBUSB_ERROR_NOT_FOUND) {
        result.problem = "the CH341 bridge at port " + path + " went away before it could be opened";
        result.failure = OpenResult::Failure::Gone;
        return result;
    }
    if (opened != 0) {
        result.problem = "cannot open " + node + ": " + libusb_strerror(opened);
        result.failure = OpenResult::Failure::Other;
        return result;
    }
    // A kernel driver (spi-ch341 on mainline kernels, or an out-of-tree I2C
    // driver) may hold the interface: borrow it and give it back on close.
    bool reattach = false;
    if (libusb_kernel_driver_active(handle, Interface) == 1) {
        result.kernelDriver = boundDriver(path);
        if (const int error = libusb_detach_kernel_driver(handle, Interface); error != 0) {
            libusb_close(handle);
            result.problem = "the kernel driver " + result.kernelDriver + " holding " + node +
                             " would not let go: " + libusb_strerror(error) + "; unload it (sudo modprobe -r " +
                             result.kernelDriver + ") and try again";
            result.failure = OpenResult::Failure::DriverKept;
            return result;
        }
        reattach = true;
    }
    if (const int error = libusb_claim_interface(handle, Interface); error != 0) {
        if (reattach) libusb_attach_kernel_driver(handle, Interface);
        libusb_close(handle);
        result.problem = "cannot claim " + node + " (another program may be using the bridge): " +
                         libusb_strerror(error);
        result.failure = OpenResult::Failure::Other;
        return result;
    }
    result.device = std::make_unique<LibusbDevice>(context_, handle, reattach);
    return result;
}

void LibusbHost::watch(HotplugRoutine routine) {
    const bool wanted = static_cast<bool>(routine);
    {
        std::lock_guard lock(watchMutex_);
        watcher_ = std::move(routine);
    }
    if (wanted && !registered_ && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0) {
        registered_ = libusb_hotplug_register_callback(
                          context_,
                          static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                            LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                          LIBUSB_HOTPLUG_NO_FLAGS, Ch341Vendor, Ch341Product, LIBUSB_HOTPLUG_MATCH_ANY,
                          &LibusbHost::hotplugEvent, this, &hotplug_) == LIBUSB_SUCCESS;
    } else if (!wanted && registered_) {
        libusb_hotplug_deregister_callback(context_, hotplug_);
        registered_ = false;
    }
}

}  // namespace

std::unique_ptr<UsbHost> makeLibusbHost() { return std::make_unique<LibusbHost>(); }

}  // namespace cv1::usb
