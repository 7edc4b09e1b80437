#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cv1 {

// How a piece of device work (an EDID transfer, a study, an export, a reset,
// a firmware update) ended, for every front end alike.
struct DeviceResult {
    enum class Outcome { Succeeded, Failed };

    Outcome outcome = Outcome::Succeeded;
    // What the operator is to read about the end: why it failed, or what a
    // success leaves to do. Empty when there is nothing to add.
    std::string text;
    // The work has shown the operator all there is to show about its end
    // (its own message boxes, or nothing where the window has always stayed
    // silent), so a front end that shows messages adds none.
    bool told = false;
    // What the work read from the converter.
    std::vector<std::uint8_t> data;

    bool succeeded() const { return outcome == Outcome::Succeeded; }

    static DeviceResult success(std::vector<std::uint8_t> data = {}) {
        return {Outcome::Succeeded, {}, false, std::move(data)};
    }
    // A failure the operator has not been told about yet.
    static DeviceResult failure(std::string text) { return {Outcome::Failed, std::move(text), false, {}}; }
    // A failure the work has reported already; `text` sums it up in one line.
    static DeviceResult failureTold(std::string text, std::vector<std::uint8_t> data = {}) {
        return {Outcome::Failed, std::move(text), true, std::move(data)};
    }
};

// Operator input that cannot be used (a file, a choice, a typed value); the
// message says what to change. Only input is refused by throwing: device work
// reports how it ended in a DeviceResult.
class InputError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace cv1
