/*
 * Puts cv1's own commands and options into results, messages, refusals and errors that elsewhere
 * say only what happened. Two tables, one for next steps and one for build fixes, hold fragments
 * that are joined straight onto the existing text, so the punctuation between the two belongs to
 * the fragment or to that text. Results and messages hand the first table to WithNextStepWorded as
 * a callback, while refusals and errors are put together here. Where there is no advice to give,
 * the text stays as it was.
 */
#include "cli/advice_words.h"

#include <utility>

#include "cli/model_word.h"

namespace cv1::cli {

namespace {

// The words go right after the text they follow, each with its own lead: a
// new sentence, or the rest of the text's last one.
std::string nextStepWords(const NextStepFor& next) {
    // There is no default label: None, and a step added later without a case of its own, end at
    // the empty string below and so add no words.
    switch (next.step) {
        case NextStep::None: break;
        case NextStep::ResetToTakeEdid: return " Check the USB connection, then reset the converter with cv1 reset.";
        case NextStep::ResetThenExportAgain:
            return " Check the USB connection, reset the converter with cv1 reset, then export again.";
        case NextStep::ResetUntilFirmwareShows:
            return " Reset the converter with cv1 reset, check with cv1 status that its firmware version shows "
                   "again, and try again.";
        // The semicolon carries on the sentence before it, so a text with this step must not end
        // in a full stop. The steps that begin with a blank and a capital need one that does.
        case NextStep::ConnectConverter:
            return "; check its power and cable, and see with cv1 status that it is connected.";
        // The bracket belongs to the text's last sentence, and the full stop after it closes that
        // sentence.
        case NextStep::WriteTheReportedModelsWay: return " (cv1 without --model).";
        case NextStep::ReplugBridgeThenUpdate:
            return " Unplug the USB-I2C bridge, plug it in again, see with cv1 status that it answers and update "
                   "again.";
        case NextStep::UpdateWithItsOwnFirmware:
            return " Update it again from its own firmware file, with --model split or --model emulator for its "
                   "model.";
        case NextStep::UpdateWithReportedModelsFirmware:
            // This is the one step that reads next.model. The literal is made a std::string first
            // so that + joins text.
            return std::string(" Update it again from its own firmware file, without --model or with --model ") +
                   ModelWord(next.model) + ".";
    }
    return {};
}

// The words for a refusal's fix, which Worded puts right behind refusal.what() with nothing
// between them.
std::string fixWords(const edid::BuildRefusal& refusal) {
    using edid::BuildFix;
    switch (refusal.fix()) {
        // This fix and the next have no lead of their own, unlike the others, so any separator has
        // to come from what().
        case BuildFix::GiveATiming: return "Give at least one --timing, for example --timing 1920x1080@60";
        case BuildFix::SizeInRange:
            return "--size takes a width and a height from 1 to 2550 mm, for example --size 597x336";
        case BuildFix::MoreBitsOrDisplayPort: return "; use --bits 8, 10 or 12, or --interface dp";
        case BuildFix::MoreBitsOrNoHdr: return "; use --bits 10 or 12, or leave out --hdr";
        case BuildFix::DisplayPortOrSlowerTiming: return "; use --interface dp, or a lower rate or :rb2";
        case BuildFix::SlowerRateOrDisplayPort: return "; lower the rate or use --interface dp";
        case BuildFix::FewerTimings: return "; give fewer --timing";
        // A new sentence, where its neighbours continue the old one with a semicolon: the
        // refusal's text has to end its own sentence first.
        case BuildFix::DisplayPortOrAnotherTiming: return " Use --interface dp, or another timing";
        case BuildFix::FewerBlocksOrRoomierModel:
            // Only this fix asks the refusal for roomier(), the model to build for instead.
            return std::string("; leave out one of them or build for --model ") + ModelWord(refusal.roomier());
    }
    return {};
}

// What the converter reports, that --model asks for `asked` ("the DP Split
// image"), that nothing was sent, and that --force does `forcedAction`
// ("program it") all the same.
std::string modelMismatchRefusal(const ModelMismatch& mismatch, const std::string& asked,
                                 const std::string& forcedAction) {
    // modelName gives the converter's name for reading, ModelWord the word that --model takes.
    // With "program it" as forcedAction the end reads "(add --force to program it all the same)".
    return std::string("the converter reports itself as ") + modelName(mismatch.reported) + ", but --model " +
           ModelWord(mismatch.chosen) + " asks for " + asked + "; nothing was sent (add --force to " + forcedAction +
           " all the same)";
}

}  // namespace

DeviceResult Worded(DeviceResult result) { return WithNextStepWorded(std::move(result), nextStepWords); }

Message Worded(Message message) { return WithNextStepWorded(std::move(message), nextStepWords); }

std::string RefusalWords(const firmware::UpdateRefused& refusal) {
    using Cause = firmware::UpdateRefused::Cause;
    // An unknown model is settled first: there is no reported model to set against the chosen one,
    // so the options are simply added to the refusal's text.
    if (refusal.cause == Cause::ModelUnknown) return refusal.text + " (--model split or --model emulator)";
    // `reported` may be empty and is dereferenced below, so a mismatch without it falls back to
    // the plain text, as every other cause does.
    if (refusal.cause != Cause::ModelMismatch || !refusal.reported) return refusal.text;
    return modelMismatchRefusal({*refusal.reported, refusal.model},
                                std::string("the ") + modelName(refusal.model) + " image", "program it");
}

std::string EdidModelRefusal(const ModelMismatch& mismatch) {
    return modelMismatchRefusal(mismatch, std::string("the ") + modelName(mismatch.chosen) + "'s EDID write",
                                "write it that way");
}

std::string Worded(const edid::BuildRefusal& refusal) { return refusal.what() + fixWords(refusal); }

std::string Worded(const records::RecordStoreError& error) {
    using Remedy = records::RecordStoreError::Remedy;
    // A std::string copy, so that the advice can be joined on with +.
    const std::string problem = error.what();
    switch (error.remedy()) {
        case Remedy::None: break;
        case Remedy::NameOne: return problem + "; name one with --records sqlite:PATH, or --no-records to keep none";
        case Remedy::NameAnother:
            return problem + "; name another with --records sqlite:PATH, or --no-records to keep none";
        case Remedy::NameAnotherFile: return problem + "; name another with --records sqlite:PATH";
        case Remedy::UseNewerOrNameAnother: return problem + "; use that cv1, or name another file with --records";
    }
    // Reached for None, and for a remedy without a case: the problem alone, with no advice.
    return problem;
}

NoBridgeError Worded(const NoBridgeError& error) {
    // Without a bridge in sight the error goes back with its text unchanged.
    if (!error.bridgeSeen()) return error;
    return {std::string(error.what()) + "; if it still does not answer, cv1 doctor checks it step by step", true};
}

}  // namespace cv1::cli
