/*
 * Adds the reset command, whose work for each converter is to connect, take a hold, pulse the line
 * and finish the unit.
 */
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/converter_command.h"
#include "cli/converter_hold.h"

namespace cv1::cli {

namespace {
constexpr char ResetSentText[] = "Reset pulse sent";
}  // namespace

void addResetCommand(CLI::App& app, const GlobalOptions& options) {
    auto* reset = app.add_subcommand("reset", "Pulse the converter's reset line (low for 10 ms)");
    reset->callback([&options] {
        runOnConverters(options, "reset", std::nullopt,
                        [&options](const LineUnit& unit, UnitProgress& progress, std::stop_token) {
                            const ConnectedConverter converter = connectUnit(unit, options, progress);
                            // The hold is a local, so it lasts until the work returns and covers
                            // finishUnit too. Being declared after converter, it is released while
                            // the session still exists.
                            const ConverterHold hold =
                                holdConverter(*converter.session, ConverterWork::Operation, "The reset");
                            progress.phase("Reset");
                            DeviceResult reset = converter.session->reset();
                            // A failed reset keeps the text that says why.
                            if (reset.succeeded()) reset.text = ResetSentText;
                            return finishUnit(*converter.session, progress, reset);
                        });
    });
}

}  // namespace cv1::cli
