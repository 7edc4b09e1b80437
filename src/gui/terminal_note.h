#pragma once

#include <string>

namespace cv1::gui {

// A line on standard error, after the program's name, for whoever started the
// program from a terminal; the operator sees what the windows show.
void NoteOnTerminal(const std::string& text);

}  // namespace cv1::gui
