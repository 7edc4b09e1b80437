// cv1 edid set | write | study | export: the EDID transfers of the main window
// and the editor, with their messages and progress on standard error.

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/advice_words.h"
#include "cli/commands.h"
#include "cli/converter_runner.h"
#include "cli/edid_choice.h"
#include "cli/edid_input.h"
#include "cli/edid_mend_output.h"
#include "cli/edid_report_output.h"
#include "cli/model_word.h"
#include "cli/output_file_check.h"
#include "edid/edid_generation.h"
#include "edid/edid_text.h"
#include "platform/terminal.h"
#include "transfer/edid_export.h"
#include "transfer/edid_model.h"
#include "transfer/edid_set.h"
#include "transfer/edid_study.h"
#include "transfer/edid_write.h"
#include "vocabulary/device_result.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

struct TransferOptions {
    std::string model;  // empty: the model the converter's version shows
    // set
    std::string choice;
    std::vector<std::string> custom;
    bool down = true;
    // set, write: refuse an EDID with failures
    bool strict = false;
    // set, write: write the --model way into a converter that reports the other model
    bool force = false;
    // set, write: write the mended form
    bool mend = false;
    // write
    std::string input;
    // study
    int out = 1;
    // study, export
    std::string output;
    bool hexPrefix = false;
};

void applyModelChoice(ConverterSession& session, const TransferOptions& options) {
    if (!options.model.empty())
        session.cells().ModelFlag.store(ModelFromWord(options.model));
}

// Connects as the main window does, applies a --model choice as the MODEL
// list would, and runs `work` with the unit as the operator and the file
// options.output names (the unit's own on a line) as where an EDID read goes;
// a file that cannot be written is refused before the converter hears
// anything. A success the work ends in is told while the converter is
// still connected.
template <typename Work>
void onConverter(const GlobalOptions& global, const TransferOptions& options, const std::string& command, Work work) {
    const auto outputOf = [&options](UnitProgress& progress) { return progress.fileFor(options.output); };
    const auto onOne = [&](ConverterAtWork& converter) {
        ConverterSession& session = converter.session;
        UnitProgress& progress = converter.progress;
        applyModelChoice(session, options);
        OperationContext context{session.bus(), session.cells(), progress, progress};
        return work(context, progress, outputOf(progress));
    };
    runOnConverters(global, {.command = command,
                             .holdName = command,
                             .beforeConnecting =
                                 [&](UnitProgress& progress) {
                                     const std::string output = outputOf(progress);
                                     if (!output.empty()) requireWritableOutput(output);
                                 },
                             .work = onOne});
}

// A write goes the way of the model chosen; one the converter does not
// report is refused unless forced, as a firmware update refuses it.
std::optional<DeviceResult> modelRefusal(const StateCells& cells, const TransferOptions& options) {
    const auto mismatch = transfer::EdidModelMismatch(cells);
    if (!mismatch || options.force) return std::nullopt;
    return DeviceResult::refused(EdidModelRefusal(*mismatch));
}

// What a line does with an EDID it reads: each converter's into a file of
// its own, so -o is needed.
void requireOutputOnLine(const GlobalOptions& global, const TransferOptions& options) {
    if (global.line() && options.output.empty())
        throw InputError("with several converters each EDID goes to a file of its own: add -o FILE (each "
                         "converter's name is added to it)");
}

// The EDID as the editor would show it: into `output` by the Save rules, and
// then the line that says so; or as hex text on the unit's output, and then
// nothing. `source` names it in a note on a cut or filled binary file.
std::string deliver(std::span<const std::uint8_t> bytes, const TransferOptions& options, UnitProgress& progress,
                    const std::string& output, const std::string& source) {
    if (!output.empty()) return saveEdidOutput(bytes, output, options.hexPrefix, source);
    std::string text = edid::ShowEdidText(bytes, options.hexPrefix);
    std::erase(text, '\r');
    progress.output(text);
    return {};
}

// A transfer's end as the command reports it: a failure with its text and
// what to do next, a success with nothing to add (its messages said it all).
DeviceResult ended(const DeviceResult& transfer) {
    if (!transfer.succeeded()) return DeviceResult::failure(transfer.text, transfer.next);
    return DeviceResult::success();
}

void set(const GlobalOptions& global, const TransferOptions& options) {
    onConverter(global, options, "edid set", [&](OperationContext& context, UnitProgress& progress, const std::string&) {
        if (auto refused = modelRefusal(context.cells, options)) return *refused;
        const edid::EdidChoice choice =
            edidChoiceFromArguments(options.choice, options.custom, context.cells.ModelFlag.load(), options.down);
        edid::BuiltEdid built = edid::BuildEdidImage(choice);
        if (options.mend) {
            // Mends keep the blocks as they are, so the image keeps its 256 bytes.
            const std::vector<std::uint8_t> mended = mendedOrRefused(built.bytes, std::cout).bytes;
            std::copy_n(mended.begin(), std::min(mended.size(), built.bytes.size()), built.bytes.begin());
        }
        checkEdidBeforeWrite(built.bytes, options.strict);
        progress.sending({.firmwareImage = {}, .edid = built.bytes});
        return ended(transfer::SetEdid(context, built.bytes));
    });
}

void write(const GlobalOptions& global, const TransferOptions& options) {
    std::vector<std::uint8_t> bytes = readEdidInput(options.input);
    if (options.mend) bytes = mendedOrRefused(bytes, std::cout).bytes;
    // What no converter takes is refused before connecting; what the
    // converter's model does not take, once the model is known.
    if (const auto refusal = transfer::EdidWriteRefusal(bytes)) throw InputError(*refusal);
    checkEdidBeforeWrite(bytes, options.strict);
    onConverter(global, options, "edid write", [&](OperationContext& context, UnitProgress& progress, const std::string&) {
        if (auto refused = modelRefusal(context.cells, options)) return *refused;
        if (const auto refusal = transfer::EdidWriteRefusal(bytes, context.cells.ModelFlag.load()))
            throw InputError(*refusal);
        progress.sending({.firmwareImage = {}, .edid = bytes});
        return ended(transfer::WriteEditorEdid(context, bytes));
    });
}

void study(const GlobalOptions& global, const TransferOptions& options) {
    requireOutputOnLine(global, options);
    onConverter(global, options, "edid study", [&](OperationContext& context, UnitProgress& progress, const std::string& output) {
        requireOutputOfModel(context.cells.ModelFlag.load(), options.out);
        const DeviceResult studied = transfer::StudyEdid(context, static_cast<std::uint8_t>(options.out - 1));
        // An EDID that failed its check is delivered all the same, as the
        // window loads it.
        const std::string delivered =
            studied.data.empty() ? std::string() : deliver(studied.data, options, progress, output, "the monitor's EDID");
        if (!studied.succeeded()) {
            if (!delivered.empty()) progress.output(delivered + '\n');
            return ended(studied);
        }
        DeviceResult end = DeviceResult::success();
        end.text = delivered;
        return end;
    });
}

void exportEdid(const GlobalOptions& global, const TransferOptions& options) {
    requireOutputOnLine(global, options);
    onConverter(global, options, "edid export", [&](OperationContext& context, UnitProgress& progress, const std::string& output) {
        const DeviceResult exported = transfer::ExportEdid(context);
        if (!exported.succeeded()) return ended(exported);
        DeviceResult end = DeviceResult::success();
        end.text = deliver(exported.data, options, progress, output, "the converter's EDID");
        // The bytes are what the converter holds, read faithfully: the export
        // did its work, so it ends with 0 and the warning (on a line, in the
        // converter's own row, before what was written where).
        if (!exported.text.empty()) {
            if (global.line()) {
                end.text = exported.text + " " + end.text;
            } else {
                std::cerr << "cv1: warning: " << exported.text << '\n';
            }
        }
        return end;
    });
}

void addModelOption(CLI::App& command, TransferOptions& options) {
    command.add_option("--model", options.model, "Converter model (default: the one its firmware version shows)")
        ->check(CLI::IsMember(ModelWords()));
}

void addWriteOptions(CLI::App& command, TransferOptions& options) {
    command.add_flag("--strict", options.strict,
                     "Refuse to write an EDID with failures (without it they are listed and the EDID is written)");
    command.add_flag("--force", options.force,
                     "Write the EDID the --model way even into a converter that reports the other model");
    command.add_flag("--mend", options.mend,
                     "Write the mended EDID: the fewest byte changes that let it pass its check, each listed");
}

void addOutputOptions(CLI::App& command, TransferOptions& options) {
    command.add_option("-o,--output", options.output,
                       "Save the EDID to FILE: raw bytes (256, or 128 for one block) when the name ends in \"bin\", "
                       "else hex text (default: hex text on standard output)");
    command.add_flag("--0x", options.hexPrefix, "Use the \"0x\" form of the hex text");
}

}  // namespace

void addEdidTransferCommands(CLI::App& edid, const GlobalOptions& global) {
    auto options = std::make_shared<TransferOptions>();

    auto* setCmd = edid.add_subcommand("set", "Build an EDID from a list entry or a custom timing and write it into "
                                              "the converter, then reset it (\"EDID Set\")");
    auto* choiceOption = setCmd->add_option("CHOICE", options->choice, "List entry: \"Default\" or a preset such as 1920x1080@60");
    auto* customOption = setCmd->add_option("--custom", options->custom, "\"Customize\" with width, height and refresh rate")
                             ->expected(3)
                             ->type_name("W H F");
    choiceOption->excludes(customOption);
    setCmd->add_flag("--down,!--no-down", options->down, "The \"Down\" check box (checked unless --no-down)");
    addModelOption(*setCmd, *options);
    addWriteOptions(*setCmd, *options);
    setCmd->callback([&global, options] { set(global, *options); });

    auto* writeCmd = edid.add_subcommand(
        "write", "Write the EDID of a file into the converter and reset it when that worked (the editor's \"EDID Write\")");
    writeCmd->add_option("FILE", options->input, "EDID file (hex text, or raw bytes when the name ends in \"bin\")")
        ->required();
    addModelOption(*writeCmd, *options);
    addWriteOptions(*writeCmd, *options);
    writeCmd->callback([&global, options] { write(global, *options); });

    auto* studyCmd = edid.add_subcommand("study", "Read the EDID of the monitor attached to the converter (\"EDID Study\")");
    studyCmd->add_option("--out", options->out, "Output the monitor is on (\"DP Split\" only)")
        ->check(CLI::IsMember({1, 2}))
        ->capture_default_str();
    addOutputOptions(*studyCmd, *options);
    addModelOption(*studyCmd, *options);
    studyCmd->callback([&global, options] { study(global, *options); });

    auto* exportCmd = edid.add_subcommand("export", "Read back the EDID the converter keeps in its flash (\"EDID Export\")");
    addOutputOptions(*exportCmd, *options);
    addModelOption(*exportCmd, *options);
    exportCmd->callback([&global, options] { exportEdid(global, *options); });
}

}  // namespace cv1::cli
