#pragma once

namespace cv1::gui {

// The window templates were laid out for compact native controls. Themes that
// pad drop-down lists generously would cut their text ("1…" instead of
// "100KHz"), so where the toolkit allows, the padding is reduced to what the
// template sizes hold. Call once, before the first window is created.
void UseCompactControls();

}  // namespace cv1::gui
