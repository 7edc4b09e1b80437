#pragma once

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

}  // namespace cv1
