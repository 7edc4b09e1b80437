// cv1: the converter service tool's command line.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/make_bridge.h"
#include "cli/advice_words.h"
#include "cli/command_exit.h"
#include "cli/commands.h"
#include "cli/operation_recorder.h"
#include "cli/output_file_check.h"
#include "platform/command_line.h"
#include "platform/console_text.h"
#include "vocabulary/input_error.h"

namespace {

// The files a bridge writes as it runs, tried before anything else happens,
// so that they are refused as every other file the program cannot write.
void requireWritableBridgeFiles(const cv1::cli::GlobalOptions& options) {
    if (!options.traceFile.empty()) cv1::cli::requireWritableOutput(options.traceFile);
    for (const cv1::BridgeChoice& bridge : options.bridges) {
        // Only a simulated bridge has files to try here; each of the two is optional.
        if (!bridge.simulated()) continue;
        if (bridge.simulator.flashFile) cv1::cli::requireWritableOutput(*bridge.simulator.flashFile);
        if (bridge.simulator.stateFile) cv1::cli::requireWritableOutput(*bridge.simulator.stateFile);
    }
}

}  // namespace

// Declares the options and commands first, then lets app.parse do the rest: it fills the options,
// runs the completion callback, which checks them, and then runs the chosen command, all inside
// the one call. Whatever goes wrong on that way arrives as an exception, and the handlers at the
// end turn its type into the exit code.
int main(int argc, char** argv) {
    // A Windows console shows every text in its own characters.
    const cv1::platform::ConsoleTextOutput consoleText;
    CLI::App app{"cv1: service tool for the DP Split and DP Emulator converters"};
    // Plain text for the reader: the codes themselves are chosen by the handlers below, so a
    // change there has to be repeated here.
    app.footer("Exit codes: 0 done, 1 no bridge answers or the device work failed, 2 wrong arguments or input, 3 the "
               "operator declined.");
    app.set_version_flag("--version", std::string("cv1 ") + CV1_TOOL_VERSION, "Print the program's version and end");
    // Exactly one command has to be given; none at all is a parse error and ends with ExitUsage.
    app.require_subcommand(1);
    // --bridge and --trace are taken after the command too ("cv1 status
    // --bridge usb"), as other flashing tools have them; every command
    // inherits this.
    app.fallthrough();

    // Filled only during app.parse. The calls that add commands get it before that, so its values
    // may be read when a command runs, not while it is being added.
    cv1::cli::GlobalOptions options;
    app.add_option("--bridge", options.bridgeValues,
                   std::string("Bridge to use (default ") + cv1::defaultBridgeValue() + "): " + cv1::BridgeValueHelp +
                       "; the simulators' protocol waits take no time. Given more than once, the command runs on "
                       "each converter at once and ends with a table of them");
    app.add_flag("--all", options.allBridges,
                 "Run the command on every bridge plugged in: every CH341 on USB (usb), every device index of the "
                 "vendor's library or another bridge library that answers (vendor, lib:PATH)");
    app.add_option("--report", options.reportFile,
                   "With several converters: write each converter's result into FILE as JSON");
    app.add_option("--records", options.records,
                   "Where the record of every converter operation goes: sqlite:PATH, or postgresql://HOST/DATABASE "
                   "for a server the stations share (its password in libpq's password file, never here); default "
                   "CV1_RECORDS, else records.sqlite in cv1's folder of the user's data folder");
    app.add_flag("--no-records", options.noRecords, "Keep no record of this run's converter operations");
    app.add_option("--station", options.station, "The station the records name (default: this computer's name)");
    app.add_option("--unit", options.unitLabels,
                   "The operator's label of the converter (e.g. a scanned one), for the records; once per --bridge, "
                   "in the same order");
    // Before any command runs: the first --bridge is the one a single
    // converter's command uses.
    app.parse_complete_callback([&options] {
        for (const std::string& text : options.bridgeValues) options.bridges.push_back(cv1::parseBridgeChoice(text));
        // The default goes into options.bridge alone and options.bridges stays empty, which is how
        // lineUnits can tell that no --bridge was given.
        options.bridge = options.bridges.empty() ? cv1::parseBridgeChoice(cv1::defaultBridgeValue()) : options.bridges.front();
        if (!options.reportFile.empty() && !options.line())
            throw cv1::InputError("--report is for several converters (--bridge more than once, or --all)");
        // A label belongs to a --bridge by its position, and a bridge that --all finds has no
        // position of its own.
        if (options.allBridges && !options.unitLabels.empty())
            throw cv1::InputError("--unit names the converter of one --bridge; with --all, name each bridge with "
                                  "--bridge and its --unit instead");
        // The max allows one label for the default bridge: with no --bridge, one --unit passes (1
        // > 1 is false) and two are refused. Fewer labels than bridges pass as well, and the
        // bridges left over are recorded without one.
        if (options.unitLabels.size() > std::max<std::size_t>(options.bridgeValues.size(), 1))
            throw cv1::InputError("--unit is given " + std::to_string(options.unitLabels.size()) +
                                  " times for " + std::to_string(options.bridgeValues.size()) +
                                  " --bridge; give one --unit for each --bridge, in the same order");
        // Comes after the checks of the arguments, so a wrong combination is reported before any
        // file is tried.
        requireWritableBridgeFiles(options);
    });
    // Declared after the callback that reads it, which does no harm: the callback runs during
    // app.parse, when every option is known.
    app.add_option("--trace", options.traceFile,
                   "Write every bridge call, with a timestamp, its arguments and result, into FILE");

    cv1::cli::addStatusCommand(app, options);
    cv1::cli::addResetCommand(app, options);
    cv1::cli::addEdidCommand(app, options);
    cv1::cli::addFirmwareCommand(app, options);
    cv1::cli::addHubCommand(app);
    cv1::cli::addDoctorCommand(app, options);
    cv1::cli::addRecordsCommand(app, options);

    // UTF-8 on every system, so file and library names reach the program intact.
    const std::vector<std::string> arguments = cv1::platform::utf8Arguments(argc, argv);
    // These point into the strings of arguments, which must therefore stay alive and unchanged
    // until app.parse is done.
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    // Has to be set before app.parse, because the command runs inside it and recordedWork copies
    // these words into each record.
    options.commandWords = cv1::cli::commandWords(arguments);

    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const cv1::cli::CommandExit& exit) {
        // Handlers are tried from top to bottom, so the narrower types stand first. CLI11's help
        // and version calls derive from CLI::ParseError and would otherwise be reported as wrong
        // arguments.
        return exit.code();
    } catch (const cv1::cli::OperatorDeclined& declined) {
        std::cerr << "cv1: " << declined.what() << '\n';
        return cv1::cli::ExitDeclined;
    } catch (const CLI::CallForHelp& help) {
        // app.exit prints the help text and returns 0, as asking for help is no error.
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        // Printed here instead of through app.exit, which would return CLI11's own error number
        // and not ExitUsage.
        std::cerr << "cv1: " << error.what() << " (see cv1 --help)\n";
        return cv1::cli::ExitUsage;
    } catch (const cv1::InputError& error) {
        std::cerr << "cv1: " << error.what() << '\n';
        return cv1::cli::ExitUsage;
    } catch (const cv1::records::RecordStoreError& error) {
        std::cerr << "cv1: " << cv1::cli::Worded(error) << '\n';
        return cv1::cli::ExitDeviceProblem;
    } catch (const std::exception& error) {
        // Other standard exceptions count as a device problem, so wrong input has to be thrown as
        // InputError to end with ExitUsage.
        std::cerr << "cv1: " << error.what() << '\n';
        return cv1::cli::ExitDeviceProblem;
    }
    // Reached only when app.parse returns normally; a command that is to end with another code has
    // to throw, for example a CommandExit.
    return 0;
}
