// The main window's "Debug" button: the hub tool run without arguments, its
// output collected and dropped. Nothing on screen changes; a tool that cannot
// be started is reported on the terminal only.

#include <wx/msgout.h>

#include <exception>

#include "gui/main_dlg.h"
#include "hubtool/hub_tool_run.h"
#include "resources/strings.h"

namespace cv1::gui {

void CZorvanCV1Dlg::OnDebug(wxCommandEvent&) {
    const hubtool::HubToolLocation tool = hubtool::LocateHubTool(state_.HubToolPath);
    ConverterGrant grant = state_.session.arbiter().tryBegin(ConverterWork::HubToolRun, "The hub tool");
    std::string problem = grant.refusal;
    try {
        if (grant)
            runner_->run(std::move(*grant.hold),
                         [&](OperationContext&) { problem = hubtool::RunHubToolSilent(tool).problem; });
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (!problem.empty())
        wxMessageOutputStderr().Printf("%s: %s\n", wxString(resources::ProgramName), wxString::FromUTF8(problem));
}

}  // namespace cv1::gui
