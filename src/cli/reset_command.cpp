#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/commands.h"
#include "cli/converter_hold.h"
#include "cli/device_session.h"
#include "cli/line_command.h"

namespace cv1::cli {

void addResetCommand(CLI::App& app, const GlobalOptions& options) {
    auto* reset = app.add_subcommand("reset", "Pulse the converter's reset line (low for 10 ms)");
    reset->callback([&options] {
        if (options.line()) {
            runLineCommand(options, "reset", std::nullopt,
                           [&options](const LineUnit& unit, UnitProgress& progress, std::stop_token) {
                               const ConnectedConverter converter = connectUnit(unit, options, progress);
                               const ConverterHold hold =
                                   holdConverter(*converter.session, ConverterWork::Operation, "The reset");
                               progress.phase("Reset");
                               return finishUnit(*converter.session, progress, converter.session->reset());
                           });
            return;
        }
        const ConnectedConverter converter = connectConverter(options);
        const ConverterHold hold = holdConverter(*converter.session, ConverterWork::Operation, "The reset");
        requireSuccess(converter.session->reset());
        std::cout << "Reset pulse sent\n";
    });
}

}  // namespace cv1::cli
