#include "gui/compact_style.h"

namespace cv1::gui {

// Native Windows controls already fit the templates.
void UseCompactControls() {}

}  // namespace cv1::gui
