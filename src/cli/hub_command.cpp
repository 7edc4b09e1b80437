// cv1 hub: the USB 3.0 hub and PD updater from the command line — the same
// console tool, the same reading of its output and the same Setting.ini as
// the USB3.0 window.

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "cli/commands.h"
#include "hubtool/hub_settings.h"
#include "hubtool/hub_tool_run.h"
#include "hubtool/hub_tool_verdict.h"
#include "platform/console_text.h"
#include "platform/utf8_path.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {
namespace {

// One instance serves all three subcommands: scan and update read the tool, files reads the two
// file names. An empty string means the option was not given.
struct HubOptions {
    std::string tool;
    std::string hubFile;
    std::string pdFile;
};

// Cells in the full bar; showStatus scales a percentage to it, so 50% fills 15 of the 30.
constexpr int HubToolBarWidth = 30;

// The status line as one line of a terminal: its line breaks become " | ".
std::string oneLine(const std::string& text) {
    // Example: "a\r\nb\n" becomes "a | b | " in the loop and "a | b" once the separators at the
    // end are cut off.
    std::string line;
    for (char c : text) {
        // Dropped so that a Windows line break yields one separator; the line feed after it does
        // the work.
        if (c == '\r') continue;
        if (c == '\n') {
            line += " | ";
            continue;
        }
        line += c;
    }
    while (line.ends_with(" | ")) line.resize(line.size() - 3);
    return line;
}

// Shows a run on standard error: a bar and the status text while the window
// would show them, the text alone once it would hide them.
class TerminalObserver final : public hubtool::HubToolObserver {
public:
    // Each call writes a new line and moves no cursor, so the output also reads well in a log.
    void showStatus(const hubtool::HubToolStatus& status) override {
        if (status.shown) {
            // Rounded down, so 99% fills 29 cells and the last one waits for 100%. The position
            // has to lie within 0 to 100, as both string lengths below are cast to an unsigned
            // size.
            const int filled = status.barPosition * HubToolBarWidth / 100;
            std::cerr << '[' << std::string(static_cast<std::size_t>(filled), '#')
                      << std::string(static_cast<std::size_t>(HubToolBarWidth - filled), ' ') << "] " << status.barPosition
                      << "% ";
        }
        std::cerr << oneLine(status.text) << '\n';
    }
    // Nothing to show at the end: scan and update judge the finished run themselves from what
    // RunHubTool returns.
    void endRun(const std::string&) override {}
};

void scan(const HubOptions& options) {
    TerminalObserver observer;
    const hubtool::HubToolRun run =
        hubtool::RunHubTool(hubtool::HubToolMode::VersionQuery, hubtool::LocateHubTool(options.tool), observer);
    const hubtool::VersionLine line = hubtool::ScanVersionLine(run.output);
    std::cout << line.text << '\n';
    if (!line.hubFound) throw std::runtime_error(hubtool::ScanFailureReason(run));
}

// The full name of a firmware file the hub tool will be able to read, or
// why it cannot be recorded.
std::string readableFile(const std::string& path) {
    // Comes first because a path that cannot be recorded is of no use even if the file opens.
    if (const auto refusal = hubtool::RefusedSettingPath(path)) throw InputError(*refusal);
    const std::filesystem::path file = platform::pathFromUtf8(path);
    // The cause is zero when the file could be opened, else an error number. It is given both as
    // text and as a bare number.
    if (const int cause = platform::openForReadingCause(file); cause != 0)
        throw InputError(path + " cannot be read: " + std::generic_category().message(cause) +
                                    " (File could not be opend " + std::to_string(cause) + ")");
    std::error_code ignored;
    // Setting.ini gets the absolute path, so the entry does not depend on the folder from which a
    // relative name was typed.
    return platform::utf8FromPath(std::filesystem::absolute(file, ignored));
}

// Either file may be given alone. Naming neither is refused, since there would be nothing to
// record.
void files(const HubOptions& options) {
    if (options.hubFile.empty() && options.pdFile.empty())
        throw InputError("name a firmware file with --hub FILE, --pd FILE or both");
    // Both files are checked before either is recorded.
    const std::string hub = options.hubFile.empty() ? std::string() : readableFile(options.hubFile);
    const std::string pd = options.pdFile.empty() ? std::string() : readableFile(options.pdFile);
    // The hub file is recorded first, then the PD file. One that was not named is skipped, not
    // recorded as an empty path. Each recorded entry is echoed as key=path on standard output.
    for (const auto& [kind, path] : {std::pair{hubtool::HubFile::Hub, hub}, std::pair{hubtool::HubFile::Pd, pd}}) {
        if (path.empty()) continue;
        hubtool::RememberHubFile(kind, path);
        std::cout << hubtool::SettingKey(kind) << '=' << path << '\n';
    }
}

void update(const HubOptions& options) {
    // The tool writes whatever Setting.ini names; without a file it would
    // report a pass for nothing written.
    const hubtool::RecordedHubFiles files = hubtool::ReadRecordedHubFiles();
    if (const auto refusal = hubtool::UnusableHubFiles(
            files, "record them with cv1 hub files --hub FILE --pd FILE in the folder the update runs in"))
        throw InputError(*refusal);
    const hubtool::HubToolLocation tool = hubtool::LocateHubTool(options.tool);
    if (!tool.problem.empty()) throw InputError(tool.problem);
    for (const auto& [kind, path] : {std::pair{hubtool::HubFile::Hub, files.hub}, std::pair{hubtool::HubFile::Pd, files.pd}})
        std::cerr << hubtool::SettingKey(kind) << '=' << (path.empty() ? "(none)" : path) << '\n';

    TerminalObserver observer;
    const hubtool::HubToolRun run = hubtool::RunHubTool(hubtool::HubToolMode::Update, tool, observer);
    const bool passed = hubtool::UpdatePassed(run.output);
    std::cout << (passed ? hubtool::UpdateCompletedText : hubtool::UpdateFailedText) << '\n';
    if (!passed) throw std::runtime_error(hubtool::UpdateFailureReason(run));
}

}  // namespace

void addHubCommand(CLI::App& app) {
    auto options = std::make_shared<HubOptions>();
    auto* hub = app.add_subcommand("hub", "USB 3.0 hub and PD firmware through the console tool " +
                                              std::string(hubtool::HubToolName));
    hub->require_subcommand(1);
    const auto addTool = [&options](CLI::App* command) {
        command->add_option("--hub-tool", options->tool,
                            "The console tool to run (default: the one beside cv1, else the first on PATH)");
    };

    auto* scanCommand = hub->add_subcommand("scan", "Print the hub and PD firmware versions (exit 1 without a hub)");
    addTool(scanCommand);
    scanCommand->callback([options] { scan(*options); });

    auto* filesCommand = hub->add_subcommand(
        "files", "Check the firmware files can be read and record them in Setting.ini of the current folder");
    filesCommand->add_option("--hub", options->hubFile, "Hub firmware file (key Hub1Bin)");
    filesCommand->add_option("--pd", options->pdFile, "PD firmware file (key PD1Bin)");
    filesCommand->callback([options] { files(*options); });

    auto* updateCommand = hub->add_subcommand(
        "update", "Run the update with the files Setting.ini of the current folder names (refused without one); progress on "
        "stderr, exit 0 only for a pass");
    addTool(updateCommand);
    updateCommand->callback([options] { update(*options); });
}

}  // namespace cv1::cli
