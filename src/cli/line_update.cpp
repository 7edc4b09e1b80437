/*
 * Programs one firmware file into converters, one unit per call. prepareLineUpdate builds the
 * images once; updateUnit only reads them, so one LineUpdate can serve several units. Each unit
 * passes its refusals before anything is programmed, then takes the image for its model.
 */
#include "cli/line_update.h"

#include "cli/line_command.h"
#include "firmware/firmware_update.h"
#include "firmware/hex_records.h"

namespace cv1::cli {

namespace {
// The model's numeric value is the index into images and problems, which have two entries each, so
// the models must keep the values 0 and 1.
std::size_t slotOf(Model model) { return static_cast<std::size_t>(model); }
}  // namespace

// A converter that reports no model cannot contradict the choice, so it is not refused here.
std::optional<std::string> modelRefusal(const std::optional<Model>& reported, Model model, const UpdateChoice& choice) {
    // The other model's image in this converter is no firmware it can run.
    if (!reported || *reported == model || choice.force) return std::nullopt;
    return std::string("the converter reports itself as ") + modelName(*reported) + ", but --model " +
           choice.modelWord + " asks for the " + modelName(model) +
           " image; nothing was sent (add --force to program it all the same)";
}

LineUpdate prepareLineUpdate(const std::string& path, const std::string& text, std::uint32_t fileSize,
                             UpdateChoice choice) {
    LineUpdate update{std::move(choice), fileSize, {}, {}};
    for (const Model model : {Model::Split, Model::Emulator}) {
        try {
            update.images[slotOf(model)] = firmware::BuildFirmwareImage(text, model);
        } catch (const firmware::HexFileError& error) {
            // The problem is kept instead of thrown, so a file that yields an image for one model
            // only still serves the units of that model.
            update.problems[slotOf(model)] = path + ": " + error.what();
        }
    }
    return update;
}

UnitEnd updateUnit(const GlobalOptions& options, const LineUpdate& update, const LineUnit& unit,
                   UnitProgress& progress, std::stop_token stop) {
    const ConnectedConverter converter = connectUnit(unit, options, progress);
    ConverterSession& session = *converter.session;
    if (const auto refusal = firmware::UpdateRefusal(session.cells().DeviceNotifyState.load(), update.fileSize))
        return {UnitResult::Failed, *refusal};
    // Without running firmware no model is reported, so the operator has to name it.
    if (!update.choice.model && converter.connection.found == ConverterFound::NoFirmware)
        return {UnitResult::Failed, std::string(NoFirmwareText) + " (--model split or --model emulator)"};
    const std::optional<Model> reported = converter.connection.model;
    // The operator's --model comes first, then what the converter reported, and the session's own
    // flag only when both are missing.
    const Model model = update.choice.model.value_or(reported.value_or(session.cells().ModelFlag.load()));
    if (const auto refusal = modelRefusal(reported, model, update.choice)) return {UnitResult::Failed, *refusal};
    const auto& image = update.images[slotOf(model)];
    if (!image) return {UnitResult::Failed, update.problems[slotOf(model)]};

    const DeviceResult updated = firmware::RunFirmwareUpdate(session.bus(), model, *image, progress, stop);
    // A stopped update is told from a failed one by its text alone, so this comparison depends on
    // RunFirmwareUpdate returning exactly UpdateStoppedText. It returns ahead of finishUnit.
    if (!updated.succeeded() && updated.text == firmware::UpdateStoppedText)
        return {UnitResult::NotStarted, updated.text};
    UnitEnd end = finishUnit(session, progress, updated);
    // Only a success gets the fixed text; otherwise the message finishUnit gave stands.
    if (end.result == UnitResult::Succeeded) end.message = firmware::CompletedText;
    return end;
}

}  // namespace cv1::cli
