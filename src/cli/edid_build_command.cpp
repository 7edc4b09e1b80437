// cv1 edid build: an EDID from the operator's words, sound by construction.

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/advice_words.h"
#include "cli/commands.h"
#include "cli/edid_input.h"
#include "cli/model_word.h"
#include "edid/edid_build.h"
#include "edid/edid_files.h"
#include "edid/edid_text.h"
#include "platform/utf8_path.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

using namespace cv1::edid;

// The command line as typed, before its words are interpreted. An empty name, serial or size means
// that the option was not given, and so does 0 for bits. The values set here for videoInterface
// and model are also the defaults shown in the help, through capture_default_str.
struct BuildOptions {
    std::vector<std::string> timings;
    std::string name;
    std::string serial;
    std::string size;
    std::string videoInterface = "dp";
    int bits = 0;
    bool rgbOnly = false;
    bool audio = false;
    bool hdr = false;
    std::string model = "emulator";
    bool hexPrefix = false;
    std::string output;
};

// Works in two stages: the typed words become an EdidBuildRequest, then the request is built,
// written and reported. A word that the parsers refuse by throwing therefore ends the command
// before the output file is touched.
void build(const BuildOptions& options) {
    EdidBuildRequest request;
    // The order is kept because the first timing is the preferred one.
    for (const std::string& word : options.timings) request.timings.push_back(ParseTimingWord(word));
    request.name = options.name;
    request.serial = options.serial;
    // Without --size the request keeps its own initial size.
    if (!options.size.empty()) ParseSizeWord(options.size, request);
    // Anything but "hdmi" becomes DisplayPort; the option's IsMember check lets only "dp" and
    // "hdmi" get this far.
    request.videoInterface = options.videoInterface == "hdmi" ? VideoInterface::Hdmi : VideoInterface::DisplayPort;
    request.bitsPerColour = options.bits;
    request.rgbOnly = options.rgbOnly;
    request.audio = options.audio;
    request.hdr = options.hdr;
    request.model = ModelFromWord(options.model);

    // The lambda is called at once, so `built` can be const while a BuildRefusal is turned into an
    // InputError in cv1's words. Other exceptions pass through.
    const BuiltEdidBlocks built = [&] {
        try {
            return BuildEdidFromRequest(request);
        } catch (const BuildRefusal& refused) {
            throw InputError(Worded(refused));
        }
    }();
    reportingFileErrors([&] {
        // A built EDID goes whole into a binary file: its blocks are what the
        // converter is to hold.
        const std::string text = ShowEdidText(built.bytes, options.hexPrefix);
        // The raw form is as long as the blocks built, so a one-block EDID gives a file of 128
        // bytes, with no filling up to 256. The text form is copied character by character.
        const std::vector<std::uint8_t> file =
            IsBinaryEdidFileName(options.output) ? built.bytes : std::vector<std::uint8_t>(text.begin(), text.end());
        WriteEdidFile(platform::pathFromUtf8(options.output), file);
    });
    for (const TimingPlacement& p : built.placements) {
        std::cout << PlacementText(p) << '\n';
    }
    // A block is 128 bytes: 256 bytes read as "2 blocks (256 bytes)", 128 bytes as "1 block (128
    // bytes)".
    std::cout << "EDID of " << built.bytes.size() / 128 << (built.bytes.size() == 128 ? " block" : " blocks") << " ("
              << built.bytes.size() << " bytes) for the " << modelName(request.model) << " written to "
              << options.output << '\n';
}

}  // namespace

void addEdidBuildCommand(CLI::App& edid) {
    // CLI11 keeps references to these members and fills them when it parses, after this function
    // has returned. The shared pointer copied into the callback keeps them alive until then.
    auto opt = std::make_shared<BuildOptions>();
    auto* cmd = edid.add_subcommand(
        "build", "Build a sound EDID from timings and features; FILE ending in \"bin\" gets the raw bytes, any other "
                 "name the hex text");
    cmd->add_option("--timing", opt->timings,
                    "WxH@HZ[:cvt|:rb|:rb2|:dmt|:vic]; repeat for more, the first is the preferred one. Without a "
                    "method: the DMT table's timing, else CVT reduced blanking")
        ->required()
        ->type_name("WxH@HZ");
    cmd->add_option("--name", opt->name, "Monitor name, up to 13 characters (default: the model's name)");
    cmd->add_option("--serial", opt->serial, "Serial number text, up to 13 characters");
    cmd->add_option("--size", opt->size, "Picture size in millimetres")->type_name("WxH");
    cmd->add_option("--interface", opt->videoInterface, "Video interface the source sees")
        ->check(CLI::IsMember({"dp", "hdmi"}))
        ->capture_default_str();
    cmd->add_option("--bits", opt->bits, "Bits per colour: 6, 8, 10 or 12 (default 8, 10 with --hdr)");
    cmd->add_flag("--rgb-only", opt->rgbOnly, "Offer RGB 4:4:4 only, no YCbCr");
    cmd->add_flag("--audio", opt->audio, "Offer two-channel audio");
    cmd->add_flag("--hdr", opt->hdr, "Offer HDR (BT.2020, PQ and HLG)");
    // The check admits the same ModelWords that the help lists, so ModelFromWord gets either one
    // of them or the default.
    cmd->add_option("--model", opt->model, "Converter the EDID is for: its EDID area bounds the size")
        ->check(CLI::IsMember(ModelWords()))
        ->capture_default_str();
    cmd->add_flag("--0x", opt->hexPrefix, "Write the hex text in the \"0x\" form");
    cmd->add_option("-o,--output", opt->output, "File to write")->required();
    cmd->callback([opt] { build(*opt); });
}

}  // namespace cv1::cli
