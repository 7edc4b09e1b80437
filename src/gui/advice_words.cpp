#include "gui/advice_words.h"

#include <utility>

#include "operator/model_check.h"

namespace cv1::gui {

namespace {

// The words go right after the text they follow, each with its own lead: a
// new sentence, or the rest of the text's last one.
std::string nextStepWords(const NextStepFor& next) {
    switch (next.step) {
        case NextStep::None: break;
        case NextStep::ResetToTakeEdid: return " Check the USB connection, then press Reset.";
        case NextStep::ResetThenExportAgain: return " Check the USB connection, press Reset, then export again.";
        case NextStep::ResetUntilFirmwareShows:
            return " Press Reset, wait until it reads \"Connected 2\" again, and try again.";
        case NextStep::ConnectConverter: return "; check its power and cable, and wait for \"Connected 2\".";
        case NextStep::WriteTheReportedModelsWay: return std::string(" (MODEL ") + modelName(next.model) + ").";
        case NextStep::ReplugBridgeThenUpdate:
            return " Unplug the USB-I2C bridge, plug it in again, wait for \"Connected 2\" and update again.";
        case NextStep::UpdateWithItsOwnFirmware:
        case NextStep::UpdateWithReportedModelsFirmware:
            return " Choose its model, load its firmware file and update it again.";
    }
    return {};
}

std::string fixWords(const edid::BuildRefusal& refusal) {
    using edid::BuildFix;
    switch (refusal.fix()) {
        case BuildFix::GiveATiming: return "Give at least one timing under Timings, for example 1920x1080@60";
        case BuildFix::SizeInRange:
            return "Size takes a width and a height from 1 to 2550 mm, for example 597x336";
        case BuildFix::MoreBitsOrDisplayPort:
            return "; choose 8, 10 or 12 bits per colour, or the DisplayPort interface";
        case BuildFix::MoreBitsOrNoHdr: return "; choose 10 or 12 bits per colour, or clear HDR";
        case BuildFix::DisplayPortOrSlowerTiming: return "; choose the DisplayPort interface, or a lower rate or :rb2";
        case BuildFix::SlowerRateOrDisplayPort: return "; lower the rate or choose the DisplayPort interface";
        case BuildFix::FewerTimings: return "; give fewer timings";
        case BuildFix::DisplayPortOrAnotherTiming: return " Choose the DisplayPort interface, or another timing";
        case BuildFix::FewerBlocksOrRoomierModel:
            return std::string("; leave out one of them or choose the ") + modelName(refusal.roomier()) + " model";
    }
    return {};
}

std::string wayOf(Model model) { return std::string("the ") + modelName(model) + " way"; }

// What the converter's version says and MODEL shows, then `consequence` (a
// sentence) and `action`, asked "all the same?".
std::string modelMismatchQuestion(const ModelMismatch& mismatch, const std::string& consequence,
                                  const std::string& action) {
    return std::string("The converter's firmware version says it is a ") + modelName(mismatch.reported) +
           ", but MODEL is set to " + modelName(mismatch.chosen) + ". " + consequence + " " + action +
           " all the same?";
}

}  // namespace

DeviceResult Worded(DeviceResult result) { return WithNextStepWorded(std::move(result), nextStepWords); }

Message Worded(Message message) { return WithNextStepWorded(std::move(message), nextStepWords); }

std::string Worded(const edid::BuildRefusal& refusal) { return refusal.what() + fixWords(refusal); }

std::string Worded(const records::RecordStoreError& error) {
    using Remedy = records::RecordStoreError::Remedy;
    const std::string problem = error.what();
    switch (error.remedy()) {
        case Remedy::None: break;
        case Remedy::NameOne: return problem + "; name one with CV1_RECORDS=sqlite:PATH";
        case Remedy::NameAnother:
        case Remedy::NameAnotherFile: return problem + "; name another with CV1_RECORDS=sqlite:PATH";
        case Remedy::UseNewerOrNameAnother:
            return problem + "; use that program, or name another file with CV1_RECORDS";
    }
    return problem;
}

std::string UpdateModelQuestion(const ModelMismatch& mismatch) {
    const std::string chosenName = modelName(mismatch.chosen);
    return modelMismatchQuestion(mismatch, "A " + chosenName + " image is no firmware this converter can run.",
                                 "Program the " + chosenName + " image");
}

std::string EdidModelQuestion(const ModelMismatch& mismatch) {
    return modelMismatchQuestion(mismatch,
                                 "A converter takes an EDID only its own model's way: written " +
                                     wayOf(mismatch.chosen) + ", this one keeps the EDID it has.",
                                 "Write the EDID " + wayOf(mismatch.chosen));
}

}  // namespace cv1::gui
