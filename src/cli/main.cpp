// cv1: the converter service tool's command line.

#include <CLI/CLI.hpp>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/make_bridge.h"
#include "cli/commands.h"
#include "cli/device_session.h"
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
                   "Bridge to use: vendor (the vendor's library; the default on Windows), lib:PATH, sim:split or sim:emulator "
                   "(a sim: spec may add simulator words such as ,flash=FILE or ,sink1=FILE), usb (the only "
                   "CH341 on USB; the default on Linux), usb:BUS-PORT (the CH341 at that USB port, e.g. usb:1-4.2), usb-sim:split or "
                   "usb-sim:emulator (the USB bridge on a simulated CH341; words as for sim:); the simulators' "
                   "protocol waits take no time")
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
    } catch (const cv1::cli::NoBridgeError& error) {
        std::cerr << "cv1: " << error.what() << '\n';
        return ExitDeviceProblem;
    } catch (const std::invalid_argument& error) {
        std::cerr << "cv1: " << error.what() << '\n';
        return ExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "cv1: " << error.what() << '\n';
        return ExitDeviceProblem;
    }
    return 0;
}
