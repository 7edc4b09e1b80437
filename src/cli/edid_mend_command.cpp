// cv1 edid mend: the few byte changes that make an EDID pass its check.

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/command_exit.h"
#include "cli/commands.h"
#include "cli/edid_input.h"
#include "cli/edid_mend_output.h"
#include "edid/edid_files.h"
#include "edid/edid_mend.h"
#include "edid/edid_text.h"
#include "platform/utf8_path.h"

namespace cv1::cli {

namespace {

using namespace cv1::edid;

struct MendOptions {
    std::string input;
    std::string output;
    bool hexPrefix = false;
};

void mend(const MendOptions& options) {
    // Throws when failures remain, so the output file is not touched then. An EDID with nothing to
    // mend passes through and is still written.
    const MendedEdid mended = mendedOrRefused(readEdidInput(options.input), std::cout);
    reportingFileErrors([&] {
        // The whole mended EDID goes into a binary file, every block of it.
        const std::string text = ShowEdidText(mended.bytes, options.hexPrefix);
        // saveEdidOutput would cut a longer EDID to 256 bytes for a "bin" name, so the file's
        // bytes are chosen here instead: 384 mended bytes stay 384. For other names the characters
        // of the text become the file's bytes one by one.
        const std::vector<std::uint8_t> file =
            IsBinaryEdidFileName(options.output) ? mended.bytes : std::vector<std::uint8_t>(text.begin(), text.end());
        WriteEdidFile(platform::pathFromUtf8(options.output), file);
    });
    std::cout << "Mended EDID (" << mended.bytes.size() << " bytes) written to " << options.output << '\n';
}

}  // namespace

void addEdidMendCommand(CLI::App& edid) {
    // The options are bound by reference and the callback runs during parsing, after this function
    // has returned; the copy of the shared pointer in the callback keeps them alive until then.
    auto opt = std::make_shared<MendOptions>();
    auto* cmd = edid.add_subcommand(
        "mend", "Make the fewest byte changes that let an EDID pass its check, keeping its timings, name, size and "
                "features; lists every change, exits 1 naming what it could not mend");
    cmd->add_option("IN", opt->input, "EDID file (hex text, or raw bytes)")->required();
    cmd->add_option("-o,--output", opt->output, "File to write: raw bytes when the name ends in \"bin\", else hex text")
        ->required();
    cmd->add_flag("--0x", opt->hexPrefix, "Write the hex text in the \"0x\" form");
    cmd->callback([opt] { mend(*opt); });
}

}  // namespace cv1::cli
