#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace cv1 {

void SystemClock::sleepMs(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace cv1
