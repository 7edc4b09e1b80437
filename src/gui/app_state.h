#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "bridge/converter_bus.h"
#include "bridge/state_cells.h"
#include "edid/edid_editor.h"
#include "edid/edid_fields.h"
#include "firmware/update_worker.h"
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
    // Before the bridge: a simulated converter keeps this clock's time.
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Bridge> bridge_;

public:
    Bridge& bridge() { return *bridge_; }
    // The protocol waits' clock: through the bus, so that writes the bus has
    // queued go out before a wait.
    Clock& clock() { return bus.clock(); }

    ConverterBus bus;
    std::string BaseCaption;
    // The hub tool named with --hub-tool; empty to look beside the program,
    // then on PATH.
    std::string HubToolPath;
    // The working EDID and the copy the editor's DIV box returns to (GUI
    // thread only).
    std::array<std::uint8_t, 512> EdidImage{};
    std::array<std::uint8_t, 512> EdidSnapshot{};
    // The editor's record of fields, filled by each decode and Refresh.
    edid::EdidFields EditorFields;

    edid::EdidWorkState edidWork() { return {EdidImage, EdidSnapshot, EditorFields}; }

    // The loaded firmware file (GUI thread only; an update works on the image
    // built from it before it starts).
    std::string FileText;
    std::uint32_t FileSize = 0;

    // While this is true the converter belongs to the update: anything else
    // that would reach it is refused or waits, so that nothing interleaves with
    // the update's register sequences and the GUI thread never blocks on them.
    bool firmwareUpdateRunning() const { return updateWorker.running(); }

    // Last, so that it is gone (its update finished) before the bus and cells.
    firmware::UpdateWorker updateWorker;
};

}  // namespace cv1::gui
