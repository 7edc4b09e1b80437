#include "hubtool/hub_tool_run.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/child_process.h"
#include "platform/console_text.h"
#include "platform/program_search.h"
#include "platform/utf8_path.h"

namespace cv1::hubtool {
namespace {

// The tool's output is read through a 4096-byte buffer that keeps one byte
// for the end of the text.
constexpr std::size_t LargestPiece = 4095;

// A zero byte would end the text of a piece early; such bytes carry nothing
// for the operator and are left out.
std::string withoutZeroBytes(std::string_view piece) {
    std::string bytes(piece);
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    return bytes;
}

HubToolRun run(const HubToolLocation& tool, const std::vector<std::string>& arguments, HubToolObserver& observer) {
    if (!tool.problem.empty()) return {{}, tool.problem, 0};
    HubToolOutputReader reader(&observer);
    const platform::ChildRun child =
        platform::runChildProcess(tool.program, arguments, LargestPiece, [&reader](std::string_view piece) {
            reader.addPiece(platform::utf8FromConsoleOutput(withoutZeroBytes(piece)));
        });
    if (!child.startProblem.empty()) return {{}, child.startProblem, 0};
    observer.endRun(reader.phase() + reader.chunk());
    return {reader.output(), {}, child.exitCode};
}

}  // namespace

HubToolLocation LocateHubTool(const std::string& named) {
    if (!named.empty()) {
        std::error_code ignored;
        const std::filesystem::path program = std::filesystem::absolute(platform::pathFromUtf8(named), ignored);
        if (!platform::isRunnableFile(program))
            return {program, named + " is not a program this computer can run; check the --hub-tool path"};
        return {program, {}};
    }
    const std::filesystem::path folder = platform::applicationFolder();
    if (auto found = platform::findProgram(HubToolName, folder, platform::searchPathVariable())) return {*found, {}};
    return {{},
            std::string(HubToolName) + " is neither in " + platform::utf8FromPath(folder) +
                " nor in a folder of PATH; put it beside this program or name it with --hub-tool PATH"};
}

HubToolRun RunHubTool(HubToolMode mode, const HubToolLocation& tool, HubToolObserver& observer) {
    const std::vector<std::string> arguments =
        mode == HubToolMode::VersionQuery ? std::vector<std::string>{"/F0"} : std::vector<std::string>{};
    return run(tool, arguments, observer);
}

}  // namespace cv1::hubtool
