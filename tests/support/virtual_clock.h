#pragma once

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace cv1::test {

// A clock that never waits: it adds up the time asked for and remembers each
// wait, so tests can check the protocol's delays without spending them.
class VirtualClock final : public Clock {
public:
    void sleepMs(std::uint32_t milliseconds) override {
        waits.push_back(milliseconds);
        nowMs += milliseconds;
    }
    std::uint64_t monotonicMs() const override { return nowMs; }

    std::uint64_t nowMs = 0;
    std::vector<std::uint32_t> waits;
};

}  // namespace cv1::test
