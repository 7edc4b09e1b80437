// The main window's firmware update: "Load" reads the Intel HEX file,
// "Update" checks, asks and starts the update worker, whose progress timers 1
// and 2 show. While the update runs, nothing else may reach the converter.

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "firmware/firmware_file.h"
#include "firmware/firmware_update.h"
#include "firmware/update_preparation.h"
#include "gui/advice_words.h"
#include "gui/main_dlg.h"
#include "records/sent_content.h"

namespace cv1::gui {

namespace {

Message warning(const std::string& text) { return Message{text, {}, MessageButtons::Ok, MessageIcon::Warning}; }

// Why Update refuses before any firmware file was loaded.
constexpr char NoFileLoadedText[] =
    "No firmware file is loaded. Press Load, choose the converter's firmware file (Intel HEX) and press Update again.";

std::string refusalText(const firmware::UpdateRefused& refusal) {
    if (refusal.cause != firmware::UpdateRefused::Cause::ImageUnusable)
        return refusal.detail.empty() ? refusal.text : refusal.text + "\n" + refusal.detail;
    return std::string("The firmware file cannot be used for ") + modelName(refusal.model) + ": " + refusal.text +
           ". Load the converter's firmware file and try again.";
}

bool refusedForTheModel(const std::variant<firmware::UpdateTarget, firmware::UpdateRefused>& target) {
    const auto* refusal = std::get_if<firmware::UpdateRefused>(&target);
    return refusal != nullptr && refusal->cause == firmware::UpdateRefused::Cause::ModelMismatch;
}

}  // namespace

void CZorvanCV1Dlg::LoadFirmwareFile(wxCommandEvent&) {
    const std::optional<std::string> path = op_.chooseFileToOpen(FileRequest{{}, firmware::FileFilter, {}, {}});
    if (!path) return;

    firmware::FirmwareFile file;
    try {
        file = firmware::ReadFirmwareFile(*path);
    } catch (const firmware::FileOpenError& error) {
        // The window's own words end in a line break; why follows on the next line.
        op_.showMessage(Message{error.what() + error.detail(), {}, MessageButtons::Ok, MessageIcon::None});
        return;
    } catch (const firmware::FileTooLargeError& error) {
        op_.showMessage(warning(error.what()));
        return;
    }
    control<wxTextCtrl>(MainId::Path)->ChangeValue(Utf8(*path));
    SetFittedLabel(MainId::Date, Utf8(file.dateText));
    // An empty file leaves the text that was loaded before; its size of 0 is
    // what the Update button refuses.
    state_.FileSize = file.size;
    state_.FirmwarePath = *path;
    if (file.size != 0) state_.FileText = std::move(file.text);
}

void CZorvanCV1Dlg::UpdateFirmware(wxCommandEvent&) {
    std::optional<ConverterHold> hold = BeginWork(ConverterWork::FirmwareUpdate, "The update");
    if (!hold) return;
    // The image is built and checked before anything is erased, for the
    // model in the MODEL box. Where that is not the model the converter's
    // version reported, the operator is asked first: its image is no firmware
    // the converter can run. A converter running no firmware reports none,
    // and the MODEL box decides.
    const Model chosen = state_.cells.ModelFlag.load();
    const std::optional<Model> reported = state_.cells.ReportedModel.load();
    if (state_.FirmwarePath.empty() && state_.cells.DeviceNotifyState.load() == DeviceEvent::Arrived) {
        op_.showMessage(warning(std::string(firmware::FileErrorText) + "\n" + NoFileLoadedText));
        return;
    }
    firmware::PreparedUpdate update(state_.FileText, state_.FileSize, {chosen, false});
    const auto targetNow = [&] {
        return update.targetFor(state_.cells.DeviceNotifyState.load(), reported, chosen);
    };
    if (reported && refusedForTheModel(targetNow())) {
        const Message question{UpdateModelQuestion({*reported, chosen}), firmware::ConfirmTitle,
                               MessageButtons::YesNo, MessageIcon::Warning};
        if (op_.showMessage(question) != Answer::Yes) return;
        update.confirmModel();
    }
    const auto target = targetNow();
    if (const auto* refusal = std::get_if<firmware::UpdateRefused>(&target)) {
        op_.showMessage(warning(refusalText(*refusal)));
        return;
    }
    const firmware::UpdateTarget& programmed = std::get<firmware::UpdateTarget>(target);
    if (!op_.askYesNo(firmware::ConfirmText, firmware::ConfirmTitle)) return;

    updateRecord_ = BeginRecord("firmware update", modelName(programmed.model));
    records::noteFile(*updateRecord_, state_.FirmwarePath,
                      {reinterpret_cast<const std::uint8_t*>(state_.FileText.data()), state_.FileText.size()});
    records::noteImage(*updateRecord_, programmed.image);
    StartUpdateDisplay();
    state_.updateWorker.start(state_.bus, programmed.model, programmed.image, std::move(*hold));
}

void CZorvanCV1Dlg::AfterFailedUpdate() {
    // The worker has ended and given the converter back. Update, disabled by
    // the failure, comes back with the answer; the indicator and the caption
    // show what the converter runs now, not what it ran before.
    state_.cells.ConverterRestarted.store(true);
    OnConnectionTick();
}

std::optional<ConverterHold> CZorvanCV1Dlg::BeginWork(ConverterWork work, const std::string& what) {
    ConverterGrant grant = state_.session.arbiter().tryBegin(work, what);
    if (!grant) op_.showMessage(warning(grant.refusal));
    return std::move(grant.hold);
}

void CZorvanCV1Dlg::ApplySpeedWhenFree() {
    if (speedPending_ && state_.session.applySpeed(SpeedPosition())) speedPending_ = false;
}

}  // namespace cv1::gui
