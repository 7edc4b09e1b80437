#include "gui/app_state.h"

namespace cv1::gui {

AppState::AppState(std::unique_ptr<Bridge> bridge, std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), bridge_(std::move(bridge)), bus(*bridge_, cells, *clock_) {}

}  // namespace cv1::gui
