#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "backends/bridge_choice.h"
#include "platform/dynamic_library.h"
#include "platform/process_lock.h"
#include "usb/usb_device.h"

namespace cv1 {

// Another program has the bridge open; its text names that program and its
// process id.
class BridgeInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name of the lock that keeps other programs off the bridge `choice`
// reaches, or nothing where no other program can reach the same one:
//   vendor:N, lib:PATH:N  device index N of a bridge library, whichever
//                         library reaches it ("cv1-bridge-vendor-N.lock");
//                         nothing for a library that is missing or cannot
//                         open a device; `library` is the choice's library
//                         as loaded (none given: not loaded)
//   usb:PORT, usb         the CH341 at that port; for usb the only CH341 that
//                         `host` lists (none or several: nothing to lock, as
//                         the bridge will not open)
//   sim:, usb-sim:, and the simulator's library
//                         its flash file (or state file); without one each
//                         program has a converter of its own, and there is
//                         nothing to share
std::optional<std::string> bridgeLockName(const BridgeChoice& choice, usb::UsbHost* host,
                                          const platform::DynamicLibrary* library = nullptr);

// Takes the lock of `choice` for as long as the result lives (nothing to
// hold where there is no lock). Throws BridgeInUse when another program, or
// another bridge of this one, holds it.
std::unique_ptr<platform::ProcessLock> lockBridge(const BridgeChoice& choice, usb::UsbHost* host,
                                                  const platform::DynamicLibrary* library = nullptr);

}  // namespace cv1
