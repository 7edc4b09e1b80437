// cv1 firmware: the image an update would program, the update itself, and a
// backup of the converter's flash.

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/command_exit.h"
#include "cli/commands.h"
#include "cli/converter_runner.h"
#include "cli/model_word.h"
#include "cli/output_file_check.h"
#include "cli/update_unit.h"
#include "converter/model_description.h"
#include "vocabulary/device_result.h"
#include "firmware/crc8.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "firmware/flash_backup.h"
#include "firmware/hex_records.h"
#include "firmware/phase_progress.h"
#include "firmware/update_preparation.h"
#include "platform/terminal.h"

namespace cv1::cli {

namespace {

using namespace cv1::firmware;

// The largest byte count parseLength accepts, itself included: 0x1000000 is 16777216, so that
// length passes and 16777217 is refused.
constexpr std::uint32_t AddressSpace = 0x1000000;  // 24-bit flash addresses
constexpr char ReadingFlashCaption[] = "Reading flash";

// The option parser writes straight into these fields, and addFirmwareCommand makes all three
// required, so writeImage has no case for an option left out.
struct ImageOptions {
    std::string input;
    std::string model;
    std::string output;
};

// An empty model means --model was not given; updateChoice turns that into "no choice" instead of
// a model.
struct UpdateOptions {
    std::string input;
    std::string model;
    bool yes = false;
    bool force = false;
};

// The length stays text here so that parseLength can take hex as well as decimal and word its own
// refusal. Empty means no length was asked for.
struct ReadOptions {
    std::string output;
    std::string length;
};

// Failures to open and oversized files become InputError with the path in front, so the operator
// sees which file is meant. Other exceptions pass through unchanged.
FirmwareFile readInput(const std::string& path) {
    try {
        return ReadFirmwareFile(path);
    } catch (const FileOpenError& error) {
        // Line breaks at the end of the error text are cut off, as the detail in brackets follows
        // on the same line: "text\r\n" becomes "text (detail)".
        std::string message = error.what();
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
        throw InputError(path + ": " + message + " (" + error.detail() + ")");
    } catch (const FileTooLargeError& error) {
        throw InputError(path + ": " + error.what());
    }
}

FirmwareImage buildImage(const std::string& path, const std::string& text, Model model) {
    try {
        return BuildFirmwareImage(text, model);
    } catch (const HexFileError& error) {
        throw InputError(path + ": " + error.what());
    }
}

void writeImage(const ImageOptions& options) {
    const FirmwareFile file = readInput(options.input);
    const Model model = ModelFromWord(options.model);
    const FirmwareImage image = buildImage(options.input, file.text, model);
    writeOutput(options.output, image);
    if (Describe(model).firmwareImage == FirmwareImageForm::PackedWithCrc)
        std::fprintf(stderr, "%s image: %zu bytes, CRC-8 0x%02X\n", modelName(model), image.size(), image.back());
    else
        std::fprintf(stderr, "%s image: %zu bytes\n", modelName(model), image.size());
}

// The same question as the window's, answered on the terminal.
bool confirmed() {
    // Through std::cerr, which a Windows console shows in its own characters ("？").
    std::cerr << ConfirmText << " [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

UpdateChoice updateChoice(const UpdateOptions& options) {
    return {options.model.empty() ? std::nullopt : std::optional(ModelFromWord(options.model)), options.force};
}

void runUpdate(const GlobalOptions& global, const UpdateOptions& options) {
    // The file is proven good, as far as it can be without knowing the model,
    // before any converter hears anything.
    const FirmwareFile file = readInput(options.input);
    const PreparedUpdate update(file.text, file.size, updateChoice(options));
    if (const auto refusal = update.fileRefusal()) {
        const DeviceResult refused = refusedUpdate(*refusal, options.input);
        if (refused.outcome == DeviceResult::Outcome::Refused) throw InputError(refused.text);
        throw DeviceWorkFailed(refused.text);
    }
    if (!options.yes && !platform::isTerminal(stdin))
        throw InputError("the update asks for confirmation, but standard input is not a terminal; add --yes");
    // One converter is asked once its image is chosen; a line once for all,
    // before any converter hears anything.
    UpdateConfirmation confirm;
    if (!options.yes && global.line() && !confirmed()) throw OperatorDeclined(UpdateDeclinedText);
    if (!options.yes && !global.line()) confirm = confirmed;
    // A line without --model first hears which models it holds.
    LineModels lineModels;
    LineModels* gathered = global.line() && options.model.empty() ? &lineModels : nullptr;
    const std::vector<std::uint8_t> bytes(file.text.begin(), file.text.end());
    runOnConverters(global,
                    updateTask(update, options.input, describeLineFile(options.input, bytes), confirm, gathered));
}

// Example: "0x40000" loses its prefix, is read in base 16 and gives 262144; "65536" is read in
// base 10.
std::uint32_t parseLength(const std::string& text) {
    std::string_view digits = text;
    int base = 10;
    // The prefix counts only when something follows it. A bare "0x" stays decimal, parsing stops
    // at the x, and the end check below refuses it.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    // Wider than the result, so a number too large for 32 bits is still compared with
    // AddressSpace; one too large for 64 bits comes back as an error from from_chars.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Comparing end with the end of the text refuses trailing characters: "64k" parses as 64 but
    // stops before the k. Signs and leading spaces are refused by from_chars itself.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > AddressSpace)
        throw InputError("--length takes a byte count from 1 to 16777216 (decimal or 0x hex), not '" +
                                    text + "'");
    // The range check leaves at most 16777216, so the cast loses nothing.
    return static_cast<std::uint32_t>(value);
}

// What a read that yielded nothing tells the operator: why, and that the
// file was left alone.
std::string notWrittenText(const DeviceResult& read, const std::string& output) {
    return output + " was not written: " + read.text;
}

void readFlash(const GlobalOptions& global, const ReadOptions& options) {
    const std::optional<std::uint32_t> asked =
        options.length.empty() ? std::nullopt : std::optional(parseLength(options.length));
    const auto readTo = [&options](UnitProgress& progress) { return progress.fileFor(options.output); };
    const auto backUp = [&](ConverterAtWork& converter) {
        ConverterSession& session = converter.session;
        UnitProgress& progress = converter.progress;
        const std::string output = readTo(progress);
        progress.phase(ReadingFlashCaption, 0);
        PhaseProgress reading(progress.phaseShares(), ReadingFlashCaption);
        const DeviceResult read = ReadFlashBackup(session.bus(), asked, reading);
        reading.reportProgress(100);
        if (!read.succeeded()) return DeviceResult::failure(notWrittenText(read, output));
        writeOutput(output, read.data);
        progress.tell(std::to_string(read.data.size()) + " bytes of " + modelName(session.cells().ModelFlag.load()) +
                      " flash from address 0 written to " + output);
        return DeviceResult::success();
    };
    runOnConverters(global, {.command = "firmware read",
                             .holdName = "The flash read",
                             .beforeConnecting =
                                 [&](UnitProgress& progress) { requireWritableOutput(readTo(progress)); },
                             .work = backUp});
}

// The --length help, with each model's whole flash as its default.
std::string lengthHelp() {
    std::string defaults;
    for (const Model model : AllModels) {
        char bytes[16];
        std::snprintf(bytes, sizeof bytes, "0x%X", static_cast<unsigned>(Describe(model).flashBytes));
        defaults += (defaults.empty() ? "" : ", ") + std::string(bytes) + " for " + modelName(model);
    }
    return "Bytes to read (default " + defaults + ")";
}

}  // namespace

void addFirmwareCommand(CLI::App& app, const GlobalOptions& global) {
    auto* firmware = app.add_subcommand("firmware", "The converter's firmware: build its image, update it, back it up");
    firmware->require_subcommand(1);
    const auto models = CLI::IsMember(ModelWords());

    auto imageOptions = std::make_shared<ImageOptions>();
    auto* image = firmware->add_subcommand("image", "Write the image an update would program from an Intel HEX file");
    image->add_option("FILE", imageOptions->input, "Intel HEX firmware file")->required();
    image->add_option("--model", imageOptions->model, "split or emulator")->required()->check(models);
    image->add_option("-o,--output", imageOptions->output, "Where to write the image")->required();
    image->callback([imageOptions] { writeImage(*imageOptions); });

    auto updateOptions = std::make_shared<UpdateOptions>();
    auto* update = firmware->add_subcommand("update", "Program an Intel HEX firmware file into the converter and verify it");
    update->add_option("FILE", updateOptions->input, "Intel HEX firmware file (larger than 51200 bytes)")->required();
    update->add_option("--model", updateOptions->model, "split or emulator (default: the model the converter reports)")
        ->check(models);
    update->add_flag("--yes", updateOptions->yes, "Do not ask for confirmation");
    update->add_flag("--force", updateOptions->force,
                     "Program the --model image even into a converter that reports the other model");
    update->callback([&global, updateOptions] { runUpdate(global, *updateOptions); });

    auto readOptions = std::make_shared<ReadOptions>();
    auto* read = firmware->add_subcommand("read", "Read the converter's flash from address 0 into a file (a backup)");
    read->add_option("-o,--output", readOptions->output, "Where to write the flash content")->required();
    read->add_option("--length", readOptions->length, lengthHelp());
    read->callback([&global, readOptions] { readFlash(global, *readOptions); });
}

}  // namespace cv1::cli
