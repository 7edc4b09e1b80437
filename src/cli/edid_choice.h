#pragma once

#include <string>
#include <vector>

#include "edid/edid_generation.h"

namespace cv1::cli {

// The EDID list choice a command line names: a list entry (" 1280x720@60" may
// be typed without its leading blank, "default" in any case where that names
// one entry alone) or, with `custom` holding width, height and rate,
// "Customize". Throws InputError when neither is given or the entry is not in
// the list.
edid::EdidChoice edidChoiceFromArguments(const std::string& entry, const std::vector<std::string>& custom, Model model,
                                         bool down);

// Throws InputError unless `model` has the output `out` (1 or 2) that an EDID
// study is to read: a "DP Emulator" has one. The text names a model that has it.
void requireOutputOfModel(Model model, int out);

}  // namespace cv1::cli
