#pragma once

#include <time.h>

#include <cstdint>

#include "platform/clock.h"

namespace cv1::bench {

// The calling thread's CPU time, as POSIX offers it.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Adds up the protocol waits instead of sleeping.
class ModelClock final : public Clock {
public:
    void sleepMs(std::uint32_t milliseconds) override {
        waitedMs += milliseconds;
        nowMs_ += milliseconds;
    }
    std::uint64_t monotonicMs() const override { return nowMs_; }
    double waitedMs = 0;

private:
    std::uint64_t nowMs_ = 0;
};

}  // namespace cv1::bench
