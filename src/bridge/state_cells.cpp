#include "bridge/state_cells.h"

namespace cv1 {

const char* modelName(Model model) { return model == Model::Split ? "DP Split" : "DP Emulator"; }

void OnDeviceNotify(StateCells& cells, std::uint32_t eventStatus) {
    for (DeviceEvent event : {DeviceEvent::Removed, DeviceEvent::RemovePending, DeviceEvent::Arrived})
        if (eventStatus == eventCode(event)) cells.DeviceNotifyState.store(event);
}

}  // namespace cv1
