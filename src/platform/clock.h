#pragma once

#include <atomic>
#include <cstdint>

namespace cv1 {

// Every protocol wait of the converter goes through a Clock, so that tests can
// run a five-second EDID write in milliseconds and still check every wait.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleepMs(std::uint32_t milliseconds) = 0;
    // Milliseconds from some fixed moment, never going back. The simulated
    // converter measures how long its flash stays busy with it.
    virtual std::uint64_t monotonicMs() const = 0;
};

// The clock of the real program: waits for real.
class SystemClock final : public Clock {
public:
    void sleepMs(std::uint32_t milliseconds) override;
    std::uint64_t monotonicMs() const override;
};

// A clock whose time passes only through its own waits. `cv1` runs the
// in-process simulator on it: the simulated device keeps the same time, so
// every wait still counts for the device while none is spent for real.
class SimulatedClock final : public Clock {
public:
    void sleepMs(std::uint32_t milliseconds) override { nowMs_ += milliseconds; }
    std::uint64_t monotonicMs() const override { return nowMs_; }

private:
    std::atomic<std::uint64_t> nowMs_{0};
};

}  // namespace cv1
