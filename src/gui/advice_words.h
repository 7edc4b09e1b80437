#pragma once

// What the window tells the operator to do where the work says only what
// happened: the window's own buttons and indicator, where cv1 has commands.

#include "vocabulary/device_result.h"

namespace cv1::gui {

// `result` as the window shows it: its text, then the next step it names in
// the window's buttons.
DeviceResult Worded(DeviceResult result);

}  // namespace cv1::gui
