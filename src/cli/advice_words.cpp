#include "cli/advice_words.h"

#include <string_view>

#include "operator/model_check.h"

namespace cv1::cli {

namespace {

std::string_view nextStepWords(NextStep next) {
    switch (next) {
        case NextStep::None: break;
        case NextStep::ResetToTakeEdid: return "Check the USB connection, then reset the converter with cv1 reset.";
        case NextStep::ResetThenExportAgain:
            return "Check the USB connection, reset the converter with cv1 reset, then export again.";
        case NextStep::ResetUntilFirmwareShows:
            return "Reset the converter with cv1 reset, check with cv1 status that its firmware version shows again, "
                   "and try again.";
    }
    return {};
}

// The word --model takes for `model`.
const char* modelOption(Model model) { return model == Model::Split ? "split" : "emulator"; }

}  // namespace

DeviceResult Worded(DeviceResult result) {
    const std::string_view words = nextStepWords(result.next);
    if (words.empty()) return result;
    result.text += ' ';
    result.text += words;
    result.next = NextStep::None;
    return result;
}

std::string RefusalWords(const firmware::UpdateRefused& refusal) {
    using Cause = firmware::UpdateRefused::Cause;
    if (refusal.cause == Cause::ModelUnknown) return refusal.text + " (--model split or --model emulator)";
    if (refusal.cause != Cause::ModelMismatch || !refusal.reported) return refusal.text;
    return ModelMismatchRefusal({*refusal.reported, refusal.model}, modelOption(refusal.model),
                                std::string("the ") + modelName(refusal.model) + " image", "program it");
}

NoBridgeError Worded(const NoBridgeError& error) {
    if (!error.bridgeSeen()) return error;
    return {std::string(error.what()) + "; if it still does not answer, cv1 doctor checks it step by step", true};
}

}  // namespace cv1::cli
