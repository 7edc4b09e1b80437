#pragma once

// Turning an EDID list choice into blocks 0 and 1 of an image.

#include <array>
#include <cstdint>
#include <string>

#include "vocabulary/model.h"

namespace cv1::edid {

// What a build reads: the EDID list's text, the W, H and F boxes (used only
// for "Customize"), the model and the "Down" check box.
struct EdidChoice {
    std::string listText;
    std::string widthText;
    std::string heightText;
    std::string rateText;
    Model model = Model::Emulator;
    bool down = true;
};

enum class EdidForm { Blank, DetailedTiming, DisplayId };

struct BuiltEdid {
    std::array<std::uint8_t, 256> bytes{};
    EdidForm form = EdidForm::Blank;
};

// Blocks 0 and 1 for the choice; the caller places them at the start of its
// image, leaving blocks 2 and 3 as they were. Throws InputError
// with an operator-facing message for a text that is not a list entry and for
// "Customize" values no EDID can carry; nothing is built then.
BuiltEdid BuildEdidImage(const EdidChoice& choice);

}  // namespace cv1::edid
