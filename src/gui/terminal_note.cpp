#include "gui/terminal_note.h"

#include <wx/msgout.h>
#include <wx/string.h>

#include "resources/strings.h"

namespace cv1::gui {

void NoteOnTerminal(const std::string& text) {
    wxMessageOutputStderr().Printf("%s: %s\n", wxString(resources::ProgramName),
                                   wxString::FromUTF8(text.data(), text.size()));
}

}  // namespace cv1::gui
