#include "gui/advice_words.h"

#include <string_view>

namespace cv1::gui {

namespace {

std::string_view nextStepWords(NextStep next) {
    switch (next) {
        case NextStep::None: break;
        case NextStep::ResetToTakeEdid: return "Check the USB connection, then press Reset.";
        case NextStep::ResetThenExportAgain: return "Check the USB connection, press Reset, then export again.";
        case NextStep::ResetUntilFirmwareShows:
            return "Press Reset, wait until it reads \"Connected 2\" again, and try again.";
    }
    return {};
}

}  // namespace

DeviceResult Worded(DeviceResult result) {
    const std::string_view words = nextStepWords(result.next);
    if (words.empty()) return result;
    result.text += ' ';
    result.text += words;
    result.next = NextStep::None;
    return result;
}

}  // namespace cv1::gui
