// cv1: the converter service tool's command line.

#include <CLI/CLI.hpp>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/make_bridge.h"
#include "cli/commands.h"
#include "operator/device_result.h"
#include "platform/command_line.h"

namespace {
constexpr int ExitDeviceProblem = 1;
constexpr int ExitUsage = 2;
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"cv1: service tool for the DP Split and DP Emulator converters"};
    app.footer("Exit codes: 0 done, 1 no bridge answers or the device work failed, 2 wrong arguments or input.");
    app.require_subcommand(1);
    // --bridge and --trace are taken after the command too ("cv1 status
    // --bridge usb"), as other flashing tools have them; every command
    // inherits this.
    app.fallthrough();

    cv1::cli::GlobalOptions options;
    options.bridgeSpec = cv1::defaultBridgeSpec();
    app.add_option("--bridge", options.bridgeSpec,
                   std::string("Bridge to use: ") + cv1::BridgeSpecHelp + "; the simulators' protocol waits take no time")
        ->capture_default_str();
    app.add_option("--trace", options.traceFile,
                   "Write every bridge call, with a timestamp, its arguments and result, into FILE");

    cv1::cli::addStatusCommand(app, options);
    cv1::cli::addResetCommand(app, options);
    cv1::cli::addEdidCommand(app, options);
    cv1::cli::addFirmwareCommand(app, options);
    cv1::cli::addHubCommand(app);
    cv1::cli::addDoctorCommand(app, options);

    // UTF-8 on every system, so file and library names reach the program intact.
    const std::vector<std::string> arguments = cv1::platform::utf8Arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());

    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "cv1: " << error.what() << " (see cv1 --help)\n";
        return ExitUsage;
    } catch (const cv1::InputError& error) {
        std::cerr << "cv1: " << error.what() << '\n';
        return ExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "cv1: " << error.what() << '\n';
        return ExitDeviceProblem;
    }
    return 0;
}
