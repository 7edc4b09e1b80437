#include <CLI/CLI.hpp>
#include <iostream>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/device_session.h"

namespace cv1::cli {

void addResetCommand(CLI::App& app, const GlobalOptions& options) {
    auto* reset = app.add_subcommand("reset", "Pulse the converter's reset line (low for 10 ms)");
    reset->callback([&options] {
        DeviceSession session(options);
        session.connect();
        if (!session.bus().ResetPulse(session.cells().ModelFlag.load()))
            throw std::runtime_error(
                "the bridge refused to drive the reset line, so the converter was not reset; check the USB "
                "connection and try again");
        std::cout << "Reset pulse sent\n";
    });
}

}  // namespace cv1::cli
