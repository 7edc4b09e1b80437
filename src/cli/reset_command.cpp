#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/converter_runner.h"

namespace cv1::cli {

namespace {
constexpr char ResetSentText[] = "Reset pulse sent";
}  // namespace

void addResetCommand(CLI::App& app, const GlobalOptions& options) {
    auto* reset = app.add_subcommand("reset", "Pulse the converter's reset line (low for 10 ms)");
    reset->callback([&options] {
        runOnConverters(options, {.command = "reset",
                                  .holdName = "The reset",
                                  .work = [](ConverterAtWork& converter) {
                                      converter.progress.phase("Reset");
                                      converter.changing();
                                      DeviceResult reset = converter.session.reset();
                                      if (reset.succeeded()) reset.text = ResetSentText;
                                      return reset;
                                  }});
    });
}

}  // namespace cv1::cli
