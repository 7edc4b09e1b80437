#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "bridge/bridge.h"

namespace cv1::guide {

// Passes every call on to `inner`, but can stop a device operation: once the
// condition a scene set holds, the worker's next I2C transaction waits until
// release(), and the windows go on showing where the operation was. A firmware
// update programs and verifies without a single protocol wait, so the hold
// has to be at the bridge.
class HoldingBridge final : public Bridge {
public:
    explicit HoldingBridge(std::unique_ptr<Bridge> inner) : inner_(std::move(inner)) {}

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

    bool CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) override {
        return inner_->CH341SetDeviceNotify(index, std::move(routine));
    }
    bool CH341OpenDevice(std::uint32_t index) override { return inner_->CH341OpenDevice(index); }
    void CH341CloseDevice(std::uint32_t index) override { inner_->CH341CloseDevice(index); }
    std::uint32_t CH341GetVerIC(std::uint32_t index) override { return inner_->CH341GetVerIC(index); }
    bool CH341SetStream(std::uint32_t index, std::uint32_t mode) override { return inner_->CH341SetStream(index, mode); }
    bool CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) override {
        holdHere();
        return inner_->CH341StreamI2C(index, write, read);
    }
    bool CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) override { return inner_->CH341GetInput(index, pinStates); }
    bool CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask, std::uint32_t data) override {
        return inner_->CH341SetOutput(index, enable, directionMask, data);
    }
    void beginBatch() override { inner_->beginBatch(); }
    void endBatch() override { inner_->endBatch(); }
    void flush() override { inner_->flush(); }
    void pauseStream(std::uint32_t microseconds) override { inner_->pauseStream(microseconds); }
    bool queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) override {
        holdHere();
        return inner_->queueStreamI2C(index, write, read);
    }
    std::uint64_t takeUnansweredQueued() override { return inner_->takeUnansweredQueued(); }
    void reload() override { inner_->reload(); }
    std::string loadProblem() const override { return inner_->loadProblem(); }

private:
    void holdHere() {
        if (std::this_thread::get_id() == windowsThread_) return;
        std::unique_lock lock(mutex_);
        if (released_ || !condition_ || !condition_()) return;
        held_ = true;
        changed_.wait(lock, [this] { return released_; });
    }

    std::unique_ptr<Bridge> inner_;
    const std::thread::id windowsThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<bool()> condition_;
    bool held_ = false;
    bool released_ = false;
};

}  // namespace cv1::guide
