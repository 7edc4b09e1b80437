#include "cli/edid_choice.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "converter/model_description.h"
#include "edid/edid_preset_names.h"
#include "vocabulary/count_word.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return text;
}

std::string listEntryFor(const std::string& typed) {
    using edid::EdidPresetNames;
    if (std::find(EdidPresetNames.begin(), EdidPresetNames.end(), typed) != EdidPresetNames.end()) return typed;
    for (std::string_view entry : EdidPresetNames) {
        if (trimmed(entry) == trimmed(typed)) return std::string(entry);
    }
    // A script's "default" means "Default", as long as no other entry reads the same.
    std::vector<std::string_view> alike;
    for (std::string_view entry : EdidPresetNames) {
        if (lowerCase(trimmed(entry)) == lowerCase(trimmed(typed))) alike.push_back(entry);
    }
    if (alike.size() == 1) return std::string(alike.front());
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

void requireOutputOfModel(Model model, int out) {
    const auto outputsOf = [](Model m) { return Describe(m).monitorOutputs; };
    if (out <= outputsOf(model)) return;
    std::string text = std::string("a ") + modelName(model) + " has " +
                       Counted(static_cast<std::size_t>(outputsOf(model)), "output") + ": leave out --out " +
                       std::to_string(out);
    const auto other = std::find_if(AllModels.begin(), AllModels.end(), [&](Model m) { return outputsOf(m) >= out; });
    if (other != AllModels.end())
        text += std::string(" (only a ") + modelName(*other) + " has " +
                CountWord(static_cast<std::size_t>(outputsOf(*other))) + ")";
    throw InputError(text);
}

}  // namespace cv1::cli
