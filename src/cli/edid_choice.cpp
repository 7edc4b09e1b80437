#include "cli/edid_choice.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "edid/edid_preset_names.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string listEntryFor(const std::string& typed) {
    using edid::EdidPresetNames;
    if (std::find(EdidPresetNames.begin(), EdidPresetNames.end(), typed) != EdidPresetNames.end()) return typed;
    for (std::string_view entry : EdidPresetNames) {
        if (trimmed(entry) == trimmed(typed)) return std::string(entry);
    }
    throw InputError("\"" + typed + "\" is not an entry of the EDID list (see cv1 edid presets)");
}

}  // namespace

edid::EdidChoice edidChoiceFromArguments(const std::string& entry, const std::vector<std::string>& custom, Model model,
                                         bool down) {
    edid::EdidChoice choice;
    if (custom.size() == 3) {
        choice.listText = std::string(edid::CustomizeChoice);
        choice.widthText = custom[0];
        choice.heightText = custom[1];
        choice.rateText = custom[2];
    } else if (!entry.empty()) {
        choice.listText = listEntryFor(entry);
    } else {
        throw InputError("give an EDID list entry (see cv1 edid presets) or --custom W H F");
    }
    choice.model = model;
    choice.down = down;
    return choice;
}

}  // namespace cv1::cli
