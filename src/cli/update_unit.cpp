#include "cli/update_unit.h"

#include "cli/advice_words.h"
#include "cli/command_exit.h"
#include "cli/converter_command.h"
#include "cli/converter_hold.h"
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

DeviceResult updateUnit(const GlobalOptions& options, const firmware::PreparedUpdate& update, const std::string& path,
                        const LineUnit& unit, UnitProgress& progress, std::stop_token stop,
                        const UpdateConfirmation& confirm, LineModels* lineModels) {
    std::optional<ConnectedConverter> connected;
    try {
        connected.emplace(connectUnit(unit, options, progress));
    } catch (...) {
        // The rest of the line waits for every unit's word.
        if (lineModels) lineModels->reportAndWait(unit.lineSize, std::nullopt, stop);
        throw;
    }
    const ConnectedConverter& converter = *connected;
    if (lineModels) {
        const std::optional<std::set<Model>> models =
            lineModels->reportAndWait(unit.lineSize, converter.connection.model, stop);
        if (!models) return DeviceResult::stopped(firmware::UpdateStoppedText);
        if (models->size() > 1) return DeviceResult::refused(BothModelsText);
    }
    ConverterSession& session = *converter.session;
    const ConverterHold hold = holdConverter(session, ConverterWork::FirmwareUpdate, "The update");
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
    DeviceResult updated =
        firmware::RunFirmwareUpdate(session.bus(), chosen.model, chosen.image, progress.phaseShares(), stop);
    if (updated.outcome == DeviceResult::Outcome::Stopped) return updated;
    if (!updated.succeeded()) updated.text = firmware::UpdateFailedLine(updated);
    DeviceResult end = finishUnit(session, progress, updated);
    if (end.succeeded()) end.text = firmware::CompletedText;
    return end;
}

}  // namespace cv1::cli
