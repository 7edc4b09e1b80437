#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/clock.h"

namespace cv1::test {

// Passes every wait on to `inner`, first running `atNextWait` once when it is
// set: a test's way to act in the middle of an operation, at the moment it
// waits (a bridge unplugged while the converter's reset line is low).
class ClockWithHook final : public Clock {
public:
    explicit ClockWithHook(Clock& inner) : inner_(inner) {}
    void sleepMs(std::uint32_t milliseconds) override {
        if (atNextWait) std::exchange(atNextWait, nullptr)();
        inner_.sleepMs(milliseconds);
    }
    std::uint64_t monotonicMs() const override { return inner_.monotonicMs(); }

    std::function<void()> atNextWait;

private:
    Clock& inner_;
};

}  // namespace cv1::test
