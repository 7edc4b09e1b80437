#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "bridge/bridge.h"
#include "bridge/connection_monitor.h"
#include "bridge/converter_bus.h"
#include "bridge/state_cells.h"
#include "cli/commands.h"
#include "platform/clock.h"

namespace cv1::cli {

// Raised when no bridge answers; the message says what to check.
class NoBridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bridge opened from a --bridge spec, with the converter reached through it
// the way the main window does on connection. The in-process simulator and
// the bus share a simulated clock, so its protocol waits pass at once.
class DeviceSession {
public:
    explicit DeviceSession(const GlobalOptions& options);

    // Opens the bridge and runs the connection sequence (speed, firmware
    // version, model). Throws NoBridgeError when no bridge answers.
    ConnectionChange connect();

    ConverterBus& bus() { return bus_; }
    StateCells& cells() { return cells_; }
    // The clock for the operations' protocol waits: the bus's, so that writes
    // a combining bridge has queued reach the converter before each wait
    // rather than after it.
    Clock& clock() { return bus_.clock(); }

private:
    // The cells outlive the bridge, whose notify routine writes into them.
    StateCells cells_;
    // Before the bridge: a simulated converter keeps this clock's time.
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Bridge> bridge_;
    ConverterBus bus_;
};

}  // namespace cv1::cli
