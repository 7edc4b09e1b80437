#pragma once

#include <memory>

#include "bridge/forwarding_bridge.h"
#include "platform/process_lock.h"

namespace cv1 {

// A bridge together with the lock that keeps other programs off its device:
// every call goes to the bridge, and the lock is let go only after the
// bridge has closed its device.
class HeldBridge final : public ForwardingBridge {
public:
    HeldBridge(std::unique_ptr<Bridge> inner, std::unique_ptr<platform::ProcessLock> lock)
        : ForwardingBridge(*inner), lock_(std::move(lock)), owned_(std::move(inner)) {}

private:
    // Members end in reverse order: the bridge first, then the lock.
    std::unique_ptr<platform::ProcessLock> lock_;
    std::unique_ptr<Bridge> owned_;
};

}  // namespace cv1
