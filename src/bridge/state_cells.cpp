#include "bridge/state_cells.h"

namespace cv1 {

const char* modelName(Model model) { return model == Model::Split ? "DP Split" : "DP Emulator"; }

void OnDeviceNotify(StateCells& cells, std::uint32_t eventStatus) {
    switch (eventStatus) {
        case DeviceEvent::Removed:
        case DeviceEvent::RemovePending:
        case DeviceEvent::Arrived:
            cells.DeviceNotifyState.store(static_cast<std::int32_t>(eventStatus));
            break;
        default:
            break;
    }
}

}  // namespace cv1
