#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace cv1::test {

// Passes every wait on to `inner`, but once closed it holds the next thread
// other than the closing one that waits (an update worker at its first erase
// wait) until the gate opens again: a test's way to let the GUI's timers run
// while the worker is surely in the middle of its work. Open, it is only a
// pass-through.
class WaitGate final : public Clock {
public:
    explicit WaitGate(std::unique_ptr<Clock> inner) : inner_(std::move(inner)) {}

    void sleepMs(std::uint32_t milliseconds) override {
        {
            std::unique_lock lock(mutex_);
            if (closed_ && std::this_thread::get_id() != closer_) {
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !closed_; });
                held_ = false;
            }
        }
        inner_->sleepMs(milliseconds);
    }
    std::uint64_t monotonicMs() const override { return inner_->monotonicMs(); }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        closer_ = std::this_thread::get_id();
    }
    void open() {
        std::lock_guard lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }
    // Waits until a thread is held, or `gaveUp` says none will come (the
    // worker ended before any wait). True when one is held.
    bool awaitHeld(const std::function<bool()>& gaveUp) {
        std::unique_lock lock(mutex_);
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < deadline;) {
            if (changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return held_; })) return true;
            lock.unlock();
            const bool none = gaveUp();
            lock.lock();
            if (none) return held_;
        }
        return false;
    }

private:
    std::unique_ptr<Clock> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool held_ = false;
    std::thread::id closer_;
};

}  // namespace cv1::test
