// cv1 edid: the EDID content functions without a converter — list, build,
// decode and convert EDID files. The commands that reach the converter are in
// edid_transfer_command.cpp.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/edid_choice.h"
#include "cli/edid_input.h"
#include "cli/edid_mend_output.h"
#include "cli/model_word.h"
#include "edid/edid_checksums.h"
#include "edid/edid_fields.h"
#include "edid/edid_files.h"
#include "edid/edid_generation.h"
#include "edid/edid_preset_names.h"
#include "edid/edid_text.h"
#include "platform/utf8_path.h"

namespace cv1::cli {

namespace {

using namespace cv1::edid;

struct GenerateOptions {
    std::string choice;
    std::vector<std::string> custom;
    std::string model = "emulator";
    bool down = true;
    bool hexPrefix = false;
    bool mend = false;
    std::string output;
};

struct DecodeOptions {
    std::string input;
    bool asJson = false;
};

struct ConvertOptions {
    std::string input;
    std::string output;
    bool hexPrefix = false;
};

const char* formName(EdidForm form) {
    switch (form) {
        case EdidForm::Blank: return "blank";
        case EdidForm::DetailedTiming: return "detailed timing descriptor";
        case EdidForm::DisplayId: return "DisplayID block";
    }
    return "";
}

void generate(const GenerateOptions& options) {
    const EdidChoice choice = edidChoiceFromArguments(options.choice, options.custom,
                                                      ModelFromWord(options.model),
                                                      options.down);
    BuiltEdid built = BuildEdidImage(choice);
    if (options.mend) {
        // Mends keep the blocks as they are, so the image keeps its 256 bytes.
        const std::vector<std::uint8_t> mended = mendedOrRefused(built.bytes, std::cout).bytes;
        std::copy_n(mended.begin(), std::min(mended.size(), built.bytes.size()), built.bytes.begin());
    }

    reportingFileErrors([&] {
        const std::vector<std::uint8_t> file =
            IsBinaryEdidFileName(options.output)
                ? std::vector<std::uint8_t>(built.bytes.begin(), built.bytes.end())
                : EdidSaveBytes(ShowEdidText(built.bytes, options.hexPrefix), options.output);
        WriteEdidFile(platform::pathFromUtf8(options.output), file);
    });
    std::cout << "EDID \"" << choice.listText << "\" for " << modelName(choice.model) << " ("
              << formName(built.form) << ") written to " << options.output << '\n';
}

std::string itemText(std::int32_t index, std::span<const std::string_view> items) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return "(none: code " + std::to_string(index) + ")";
    return std::string(items[static_cast<std::size_t>(index)]);
}

const char* validityText(EdidValidity code) {
    switch (code) {
        case EdidValidity::Good: return "good";
        case EdidValidity::Block0ChecksumWrong: return "block 0 checksum wrong";
        case EdidValidity::Block1ChecksumWrong: return "block 1 checksum wrong";
        case EdidValidity::HeaderWrong: break;
    }
    return "header wrong";
}

// The check's verdict in words: a code of 1 reads as "true" to anyone who
// does not know that 0 is the good one.
std::string checkText(EdidValidity code) {
    return code == EdidValidity::Good ? "good" : std::string("FAILED, ") + validityText(code);
}

void decode(const DecodeOptions& options) {
    const std::vector<std::uint8_t> bytes = readEdidInput(options.input);
    // Fields are decoded from the file's bytes with zeros after them.
    const EdidBuffer image = EdidWorkImage(bytes);
    const EdidFields f = DecodeEdidFields(image);
    const EdidValidity valid = ValidateEdid(image);

    if (options.asJson) {
        const nlohmann::json json = {
            {"PixelClock", f.PixelClock},
            {"Refresh", f.Refresh},
            {"HTotal", f.HTotal},
            {"HActive", f.HActive},
            {"HBlank", f.HBlank},
            {"HFront", f.HFront},
            {"HSync", f.HSync},
            {"VTotal", f.VTotal},
            {"VActive", f.VActive},
            {"VBlank", f.VBlank},
            {"VFront", f.VFront},
            {"VSync", f.VSync},
            {"VersionIndex", f.VersionIndex},
            {"ColorDepthIndex", f.ColorDepthIndex},
            {"InterfaceIndex", f.InterfaceIndex},
            {"ColorFormatIndex", f.ColorFormatIndex},
            {"Srgb", f.Srgb},
            {"ExtensionTag", f.ExtensionTag},
            {"Name", f.Name},
            // The check's code as it has always been given (0 good), and in words.
            {"valid", static_cast<int>(valid)},
            {"check", validityText(valid)},
        };
        std::cout << json.dump() << '\n';
        return;
    }
    // As the editor shows them.
    const EdidFieldTexts shown = ShowEdidFields(f);
    std::cout << "Bytes: " << bytes.size() << '\n'
              << "PClock: " << shown.PixelClock << '\n'
              << "Refresh: " << shown.Refresh << '\n'
              << "H Total: " << shown.HTotal << '\n'
              << "H Active: " << shown.HActive << '\n'
              << "H Blank: " << shown.HBlank << '\n'
              << "H Front: " << shown.HFront << '\n'
              << "H Sync: " << shown.HSync << '\n'
              << "V Total: " << shown.VTotal << '\n'
              << "V Active: " << shown.VActive << '\n'
              << "V Blank: " << shown.VBlank << '\n'
              << "V Front: " << shown.VFront << '\n'
              << "V Sync: " << shown.VSync << '\n'
              << "EDID Ver: " << itemText(f.VersionIndex, EdidVersionItems) << '\n'
              << "Color Bit: " << itemText(f.ColorDepthIndex, ColorDepthItems) << '\n'
              << "Interface: " << itemText(f.InterfaceIndex, InterfaceItems) << '\n'
              << "RGB YCrCb: " << itemText(f.ColorFormatIndex, ColorFormatItems) << '\n'
              << "sRGB: " << (shown.Srgb ? "checked" : "unchecked") << '\n'
              << "Name: " << shown.Name << '\n'
              << "Check: " << checkText(valid) << " (code " << static_cast<int>(valid) << ")\n";
}

void convert(const ConvertOptions& options) {
    std::cout << saveEdidOutput(readEdidInput(options.input), options.output, options.hexPrefix, options.input) << '\n';
}

}  // namespace

void addEdidCommand(CLI::App& app, const GlobalOptions& options) {
    auto* edid = app.add_subcommand(
        "edid", "Build, decode and convert EDID files; set, write, study and export EDIDs on the converter");
    edid->require_subcommand(1);

    auto* presets = edid->add_subcommand("presets", "List the EDID list's entries in the order the operator sees them");
    presets->callback([] {
        for (const std::string& name : SortedEdidPresetNames()) std::cout << name << '\n';
    });

    auto gen = std::make_shared<GenerateOptions>();
    auto* generateCmd = edid->add_subcommand(
        "generate", "Build an EDID from a list entry or a custom timing; FILE ending in \"bin\" gets the 256 raw "
                    "bytes, any other name the hex text");
    auto* choiceOption = generateCmd->add_option("CHOICE", gen->choice, "List entry: \"Default\" or a preset such as 1920x1080@60");
    auto* customOption = generateCmd->add_option("--custom", gen->custom, "\"Customize\" with width, height and refresh rate")
                             ->expected(3)
                             ->type_name("W H F");
    choiceOption->excludes(customOption);
    generateCmd->add_option("--model", gen->model, "Converter model")
        ->check(CLI::IsMember(ModelWords()))
        ->capture_default_str();
    generateCmd->add_flag("--down,!--no-down", gen->down, "The \"Down\" check box (checked unless --no-down)");
    generateCmd->add_flag("--0x", gen->hexPrefix, "Write the hex text in the \"0x\" form");
    generateCmd->add_flag("--mend", gen->mend,
                          "Write the mended EDID: the fewest byte changes that let it pass its check, each listed");
    generateCmd->add_option("-o,--output", gen->output, "File to write")->required();
    generateCmd->callback([gen] { generate(*gen); });

    auto dec = std::make_shared<DecodeOptions>();
    auto* decodeCmd = edid->add_subcommand("decode", "Read an EDID file by the import rules and show its fields");
    decodeCmd->add_option("FILE", dec->input, "EDID file (hex text, or raw bytes when the name ends in \"bin\")")->required();
    decodeCmd->add_flag("--json", dec->asJson, "Print one JSON object with the stored field values and \"valid\"");
    decodeCmd->callback([dec] { decode(*dec); });

    auto conv = std::make_shared<ConvertOptions>();
    auto* convertCmd = edid->add_subcommand("convert", "Convert an EDID file between hex text and raw bytes");
    convertCmd->add_option("IN", conv->input, "EDID file to read")->required();
    convertCmd
        ->add_option("OUT", conv->output,
                     "File to write: raw bytes (256, or 128 for one block) when the name ends in \"bin\", else hex text")
        ->required();
    convertCmd->add_flag("--0x", conv->hexPrefix, "Write the hex text in the \"0x\" form");
    convertCmd->callback([conv] { convert(*conv); });

    addEdidEditorCommands(*edid);
    addEdidBuildCommand(*edid);
    addEdidMendCommand(*edid);
    addEdidTransferCommands(*edid, options);
    addEdidReportCommands(*edid, options);
}

}  // namespace cv1::cli
