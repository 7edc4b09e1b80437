#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "ch341/ch341_stream_batch.h"
#include "usb/usb_device.h"

namespace cv1::usb {

// The bridge spoken directly to a CH341 over USB: the chip's I2C stream
// commands on its bulk endpoints, its version request and its pin commands.
// Without a path it takes the only CH341 on the bus; with one ("1-4.2") the
// CH341 at that USB port, since the chip has no serial number.
//
// Between beginBatch and endBatch write-only transactions are queued and go
// out together, many per bulk transfer; a read, flush, endBatch or any other
// call sends them first. A flush waits until the chip has worked through
// them, so a protocol wait that follows starts after the last write.
//
// Every transaction's address byte is sent so that the chip reports whether
// it was acknowledged. A transaction no device acknowledged fails (its Stop
// still goes out and its read leaves the destination as it was); one that was
// only queued is counted for takeUnansweredQueued once it has been sent.
//
// Opening checks the chip first: its bulk endpoints and their packet size,
// and a chip version that takes the stream commands; a chip that fails
// either is not opened, and loadProblem says why.
//
// Opening starts clean: a session killed in the middle of an exchange can
// leave a transaction open on the bus and an answer waiting in the chip,
// which would otherwise be taken as the answer to this session's first read.
class UsbBridge final : public Bridge {
public:
    // With `combineTransfers` false every access is a transfer of its own, as
    // through the vendor's library (for comparison).
    UsbBridge(std::unique_ptr<UsbHost> host, std::optional<std::string> path, bool combineTransfers = true);
    ~UsbBridge() override;

    bool CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) override;
    bool CH341OpenDevice(std::uint32_t index) override;
    void CH341CloseDevice(std::uint32_t index) override;
    std::uint32_t CH341GetVerIC(std::uint32_t index) override;
    bool CH341SetStream(std::uint32_t index, std::uint32_t mode) override;
    bool CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override;
    bool CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) override;
    bool CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                        std::uint32_t data) override;
    void reload() override;
    std::string loadProblem() const override;

    void beginBatch() override;
    void endBatch() override;
    void flush() override;
    void pauseStream(std::uint32_t microseconds) override;
    bool queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override;
    std::uint64_t takeUnansweredQueued() override;
    bool combinesAccesses() const override { return combineTransfers_; }

private:
    bool usable();
    bool startClean();
    // False when the batch had to be sent first and that failed.
    bool add(std::span<const std::uint8_t> write, std::span<std::uint8_t> read, bool queued);
    std::optional<UsbDeviceInfo> choose(std::vector<UsbDeviceInfo> devices);
    bool send(bool waitForChip);
    void lose();
    void fail(UsbResult result);
    void notify(std::uint32_t event);
    void setOpenedPath(std::string path);
    std::uint32_t timeoutMs(const Ch341Exchange& exchange) const;

    std::unique_ptr<UsbHost> host_;
    std::optional<std::string> path_;
    bool combineTransfers_;

    mutable std::mutex mutex_;
    std::unique_ptr<UsbDevice> device_;
    std::string openPath_;
    std::string problem_;
    std::atomic<bool> removed_{false};
    bool batching_ = false;
    std::uint32_t speed_ = 1;
    Ch341StreamBatch pending_;
    std::vector<std::uint8_t> answer_;  // of the last transfer
    // Queued writes nothing acknowledged, not yet taken; whether the last
    // transaction sent at once was acknowledged.
    Ch341StreamOutcome tally_;

    std::mutex notifyMutex_;
    DeviceNotifyRoutine notify_;
    std::string openedPath_;  // for the hotplug thread; empty while closed
};

}  // namespace cv1::usb
