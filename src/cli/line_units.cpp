/*
 * Turns the bridge options into the units of a line and derives each unit's own file names. A list
 * that lineUnits returns has at least one unit and no bridge twice; unitFilePath builds on the
 * bridge text of such a unit.
 */
#include "cli/line_units.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "backends/bridge_listing.h"
#include "platform/utf8_path.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

std::vector<LineUnit> lineUnits(const GlobalOptions& options, const Clock& clock) {
    std::vector<BridgeChoice> choices = options.bridges;
    // Without --bridge the list is empty, and the default bridge that main has put into
    // options.bridge stands in.
    if (choices.empty()) choices.push_back(options.bridge);
    std::vector<LineUnit> units;
    for (const BridgeChoice& choice : choices) {
        const std::vector<BridgeChoice> found = options.allBridges ? everyBridgeOf(choice, clock) : std::vector{choice};
        for (const BridgeChoice& one : found) {
            // Two sessions on one bridge would fight over its bus.
            if (std::any_of(units.begin(), units.end(), [&](const LineUnit& unit) { return unit.bridge.sameDeviceAs(one); }))
                throw InputError("the bridge " + one.text + " is named twice; give each converter's bridge once");
            units.push_back({one});
        }
    }
    // Set last, as the count is known only once every choice has been expanded.
    for (LineUnit& unit : units) unit.lineSize = units.size();
    // Nothing plugged in is a device problem, as a single bridge that does not answer is.
    if (units.empty())
        throw std::runtime_error("--all found no bridge of the kind " + options.bridge.text +
                                 "; check that the bridges are plugged in (cv1 doctor checks one)");
    return units;
}

std::string unitFilePath(const std::string& path, const LineUnit& unit) {
    std::string name = unit.bridge.text;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-'; }, '_');
    const std::filesystem::path original = platform::pathFromUtf8(path);
    std::filesystem::path named = original;
    named.replace_filename(platform::pathFromUtf8(platform::utf8FromPath(original.stem()) + "-" + name));
    // Appended, not set with replace_extension: that would take the ".2" of "backup-usb_1-4.2" for
    // an extension and drop it. Only the last extension moves behind the unit, so "a.tar.gz"
    // becomes "a.tar-usb_1.gz" for usb:1.
    named += original.extension();
    return platform::utf8FromPath(named);
}

}  // namespace cv1::cli
