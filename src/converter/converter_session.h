#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bridge/bridge.h"
#include "converter/connection_monitor.h"
#include "converter/converter_arbiter.h"
#include "converter/converter_bus.h"
#include "converter/state_cells.h"
#include "platform/clock.h"
#include "vocabulary/device_result.h"

namespace cv1 {

// Raised when no bridge answers at all; the message says what was found and
// what to check. A bridge that is there all the same (it let itself be
// opened, or gave a reason why it does not answer) is worth a front end's
// closer look, which `bridgeSeen` tells.
class NoBridgeError : public std::runtime_error {
public:
    NoBridgeError(const std::string& text, bool bridgeSeen) : std::runtime_error(text), bridgeSeen_(bridgeSeen) {}
    bool bridgeSeen() const { return bridgeSeen_; }

private:
    bool bridgeSeen_;
};

// One converter behind one bridge, and everything that reaches it: the bridge,
// the state cells its notify routine writes, the bus, the connection monitor
// and the arbiter that decides who uses the converter. The window program
// owns one; cv1 makes one per bridge it is given. Sessions share nothing, so
// several can live in one process.
class ConverterSession {
public:
    // `clock` is the one the bridge was made with (a simulated converter keeps
    // its time); `deviceIndex` is the bridge's device the session opens and
    // names in every call (BridgeChoice::device()).
    ConverterSession(std::unique_ptr<Clock> clock, std::unique_ptr<Bridge> bridge, std::uint32_t deviceIndex = 0);

    StateCells& cells() { return cells_; }
    ConverterBus& bus() { return bus_; }
    Bridge& bridge() { return *bridge_; }
    ConverterArbiter& arbiter() { return arbiter_; }
    // The protocol waits' clock: through the bus, so that writes it has
    // queued go out before a wait.
    Clock& clock() { return bus_.clock(); }

    // Start-up as the program has always done it: the notify routine, the
    // session's device of the bridge opened and its answer kept; a bridge
    // that answers now counts as arrived, so that the first connection round
    // connects. `baseCaption` is what the firmware version is appended to.
    // True when the bridge let the device be opened.
    bool start(std::string baseCaption);
    // One round of the connection monitor (once a second in the window).
    // While other work holds the converter the round waits: it changes
    // nothing, and a later round catches up with the state.
    ConnectionChange connectionRound(std::uint32_t speedPosition);
    // The device state the last round handled; none before the first.
    std::optional<DeviceEvent> lastNotifyState() const;
    // Sends the I2C speed (a position in the speed list) when the converter is
    // free; false when it has to wait for the work holding it.
    bool applySpeed(std::uint32_t speedPosition);

    // What cv1 does before each command: start-up and one connection round at
    // `speedPosition`, with the model the version showed.
    // Throws NoBridgeError when no bridge answers, telling a bridge that is
    // plugged in but silent from one that is not there.
    ConnectionChange connect(std::uint32_t speedPosition);

    // The converter's reset pulse (low for 10 ms), for the Reset button and
    // `cv1 reset`; the next connection round reads the restarted converter
    // again. Only under an Operation hold from this session's arbiter;
    // asked for without one, it throws std::logic_error and sends nothing.
    DeviceResult reset();

private:
    // The cells outlive the bridge, whose notify routine writes into them.
    StateCells cells_;
    // Before the bridge: a simulated converter keeps this clock's time.
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Bridge> bridge_;
    ConverterBus bus_;
    ConverterArbiter arbiter_;
    std::optional<ConnectionMonitor> monitor_;
};

// The text of a reset the bridge refused.
inline constexpr char ResetRefusedByBridgeText[] =
    "The bridge refused to drive the reset line, so the converter was not reset. Check the USB connection and try "
    "again.";

}  // namespace cv1
