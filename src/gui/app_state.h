#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "bridge/converter_bus.h"
#include "bridge/state_cells.h"
#include "platform/clock.h"

namespace cv1::gui {

// Everything the program shares for one run, owned by the application and
// handed to the windows: the state cells, the bridge and the bus to the
// converter, the caption the version is appended to and the EDID buffers.
// The cells come first so that they outlive the bridge, whose notification
// routine writes into them.
class AppState {
public:
    AppState(std::unique_ptr<Bridge> bridge, std::unique_ptr<Clock> clock);

    StateCells cells;

private:
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<Clock> clock_;

public:
    Bridge& bridge() { return *bridge_; }
    // The protocol waits' clock: through the bus, so that writes the bus has
    // queued go out before a wait.
    Clock& clock() { return bus.clock(); }

    ConverterBus bus;
    std::string BaseCaption;
    // The working EDID and the copy the editor's DIV box returns to (GUI
    // thread only).
    std::array<std::uint8_t, 512> EdidImage{};
    std::array<std::uint8_t, 512> EdidSnapshot{};
};

}  // namespace cv1::gui
