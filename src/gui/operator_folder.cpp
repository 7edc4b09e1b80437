#include "gui/operator_folder.h"

#include <wx/stdpaths.h>

#include <filesystem>
#include <system_error>

#include "gui/terminal_note.h"
#include "platform/program_search.h"
#include "platform/utf8_path.h"
#include "platform/working_folder.h"
#include "resources/strings.h"

namespace cv1::gui {

void WorkInOperatorsFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path current = fs::current_path(error);
    const fs::path own =
        platform::pathFromUtf8(wxStandardPaths::Get().GetDocumentsDir().utf8_string()) / resources::ProgramName;
    const platform::WorkingFolder chosen = platform::ChooseWorkingFolder(current, platform::applicationFolder(), own);
    // Without a folder of its own the program works where it was started;
    // a load that cannot write Setting.ini there says so in its window.
    if (!chosen.problem.empty()) NoteOnTerminal(chosen.problem);
    if (chosen.folder != current) fs::current_path(chosen.folder, error);
}

}  // namespace cv1::gui
