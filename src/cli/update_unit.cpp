#include "cli/update_unit.h"

#include "cli/advice_words.h"
#include "cli/command_exit.h"
#include "firmware/firmware_update.h"

namespace cv1::cli {

DeviceResult refusedUpdate(const firmware::UpdateRefused& refusal, const std::string& path) {
    using Cause = firmware::UpdateRefused::Cause;
    const std::string text = RefusalWords(refusal);
    if (!refusal.operatorInput()) return DeviceResult::failure(text);
    if (refusal.cause == Cause::ModelMismatch) return DeviceResult::refused(text);
    if (!refusal.detail.empty()) return DeviceResult::refused(path + ": " + text + " (" + refusal.detail + ")");
    return DeviceResult::refused(path + ": " + text);
}

std::optional<std::set<Model>> LineModels::reportAndWait(std::size_t lineSize, std::optional<Model> reported,
                                                         std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (reported) models_.insert(*reported);
    ++reported_;
    arrived_.notify_all();
    if (!arrived_.wait(lock, stop, [&] { return reported_ >= lineSize; })) return std::nullopt;
    return models_;
}

namespace {

DeviceResult updateOne(ConverterAtWork& converter, const firmware::PreparedUpdate& update, const std::string& path,
                       const UpdateConfirmation& confirm, LineModels* lineModels) {
    if (lineModels) {
        const std::optional<std::set<Model>> models =
            lineModels->reportAndWait(converter.unit.lineSize, converter.connection.model, converter.stop);
        if (!models) return DeviceResult::stopped(firmware::UpdateStoppedText);
        if (models->size() > 1) return DeviceResult::refused(BothModelsText);
    }
    ConverterSession& session = converter.session;
    UnitProgress& progress = converter.progress;
    const auto target = update.targetFor(session.cells().DeviceNotifyState.load(), converter.connection.model,
                                         session.cells().ModelFlag.load(), converter.connection.found);
    if (const auto* refusal = std::get_if<firmware::UpdateRefused>(&target)) return refusedUpdate(*refusal, path);
    const firmware::UpdateTarget& chosen = std::get<firmware::UpdateTarget>(target);
    if (confirm && !confirm()) throw OperatorDeclined(UpdateDeclinedText);

    // The erase comes first and reports nothing until it has ended (up to
    // 21 s on a slow "DP Split" flash): shown at once, as the window's
    // "Upgrade by 0%".
    progress.phase(firmware::ProgrammingCaption, 0);
    progress.sending({.firmwareImage = chosen.image, .edid = {}});
    converter.changing();
    DeviceResult updated = firmware::RunFirmwareUpdate(session.bus(), chosen.model, chosen.image,
                                                       progress.phaseShares(), converter.stop);
    if (updated.outcome == DeviceResult::Outcome::Stopped) return updated;
    updated.text = updated.succeeded() ? std::string(firmware::CompletedText) : firmware::UpdateFailedLine(updated);
    return updated;
}

}  // namespace

ConverterTask updateTask(const firmware::PreparedUpdate& update, const std::string& path, std::optional<LineFile> file,
                         UpdateConfirmation confirm, LineModels* lineModels) {
    return {.command = "firmware update",
            .file = std::move(file),
            .hold = ConverterWork::FirmwareUpdate,
            .holdName = "The update",
            .notConnected =
                [lineModels](const LineUnit& unit, UnitProgress&, std::stop_token stop, const std::exception&) {
                    // The rest of the line waits for every unit's word.
                    if (lineModels) lineModels->reportAndWait(unit.lineSize, std::nullopt, stop);
                },
            .work = [&update, &path, confirm = std::move(confirm), lineModels](ConverterAtWork& converter) {
                return updateOne(converter, update, path, confirm, lineModels);
            }};
}

}  // namespace cv1::cli
