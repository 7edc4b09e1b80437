#pragma once

namespace cv1::gui {

// Makes the current folder one the operator may write in, before any window
// reads or writes a file there: started in its own installation folder (the
// Start menu shortcut does that) or in a read-only one, the program moves to
// a folder of the operator's own, Documents/ZorvanC_V1, made at the first
// start. Setting.ini lives there, and the installer never removes it.
void WorkInOperatorsFolder();

}  // namespace cv1::gui
