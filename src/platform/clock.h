#pragma once

#include <cstdint>

namespace cv1 {

// Every protocol wait of the converter goes through a Clock, so that tests can
// run a five-second EDID write in milliseconds and still check every wait.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleepMs(std::uint32_t milliseconds) = 0;
};

// The clock of the real program: waits for real.
class SystemClock final : public Clock {
public:
    void sleepMs(std::uint32_t milliseconds) override;
};

}  // namespace cv1
