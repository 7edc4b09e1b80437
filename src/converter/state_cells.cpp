/*
 * Compares raw codes instead of casting, so an unknown status never becomes a DeviceEvent and
 * changes neither cell.
 */
#include "converter/state_cells.h"

namespace cv1 {

void OnDeviceNotify(StateCells& cells, std::uint32_t eventStatus) {
    for (DeviceEvent event : {DeviceEvent::Removed, DeviceEvent::RemovePending, DeviceEvent::Arrived})
        if (eventStatus == eventCode(event)) cells.DeviceNotifyState.store(event);
    if (eventStatus == eventCode(DeviceEvent::Removed)) ++cells.BridgeRemovals;
}

}  // namespace cv1
