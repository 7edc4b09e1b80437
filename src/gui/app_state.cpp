#include "gui/app_state.h"

namespace cv1::gui {

AppState::AppState(std::unique_ptr<Bridge> bridge, std::unique_ptr<Clock> clock, std::uint32_t deviceIndex)
    : session(std::move(clock), std::move(bridge), deviceIndex), cells(session.cells()), bus(session.bus()) {}

}  // namespace cv1::gui
