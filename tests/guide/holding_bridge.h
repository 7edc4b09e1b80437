#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "bridge/forwarding_bridge.h"

namespace cv1::guide {

// Passes every call on to `inner`, but can stop a device operation: once the
// condition a scene set holds, the worker's next I2C transaction waits until
// release(), and the windows go on showing where the operation was. A firmware
// update programs and verifies without a single protocol wait, so the hold
// has to be at the bridge.
class HoldingBridge final : public ForwardingBridge {
public:
    explicit HoldingBridge(std::unique_ptr<Bridge> inner) : ForwardingBridge(*inner), owned_(std::move(inner)) {}

    // `condition` is asked on the worker, before each of its transactions.
    void holdWhen(std::function<bool()> condition) {
        std::lock_guard lock(mutex_);
        condition_ = std::move(condition);
    }
    bool holding() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    bool CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override {
        holdHere();
        return ForwardingBridge::CH341StreamI2C(index, write, read);
    }
    bool queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override {
        holdHere();
        return ForwardingBridge::queueStreamI2C(index, write, read);
    }

private:
    void holdHere() {
        if (std::this_thread::get_id() == windowsThread_) return;
        std::unique_lock lock(mutex_);
        if (released_ || !condition_ || !condition_()) return;
        held_ = true;
        changed_.wait(lock, [this] { return released_; });
    }

    std::unique_ptr<Bridge> owned_;
    const std::thread::id windowsThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<bool()> condition_;
    bool held_ = false;
    bool released_ = false;
};

}  // namespace cv1::guide
