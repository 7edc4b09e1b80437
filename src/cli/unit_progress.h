#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <functional>
#include <string>

#include "converter/connection_monitor.h"
#include "converter/converter_session.h"
#include "cli/line_units.h"
#include "operator/operator.h"
#include "vocabulary/device_result.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

// What a piece of work sends the converter; an empty span: nothing of that kind.
struct SentContent {
    std::span<const std::uint8_t> firmwareImage;
    std::span<const std::uint8_t> edid;
};

// What a command's work on one converter reports as it goes, and where its
// files go: the same work runs on the one converter --bridge names, shown on
// the terminal, and on each converter of a line, shown in the unit's record.
// The converter it found, phases and shares done, the progress window (as an
// EDID transfer shows it), and the messages it would have shown in a box.
class UnitProgress : public ProgressDisplay, public Operator {
public:
    // The file of this converter's for `path` (a backup, an EDID, a trace):
    // `path` itself for one converter, with the unit's name put in on a line.
    // Empty stays empty.
    virtual std::string fileFor(const std::string& path) const = 0;
    // What the connection round found.
    virtual void connected(const ConnectionChange& found) = 0;
    // A phase of the work begins, with its share done (-1: none to show).
    virtual void phase(const std::string& caption, std::int32_t percent = -1) = 0;
    // Where a running phase shows its shares under its caption (an update's
    // "Upgrade by" and "Verifying", a flash read's); a caption not shown
    // before begins a phase of its own.
    virtual ProgressDisplay& phaseShares() = 0;
    // What one converter's command prints on standard output for the operator
    // or a script (its status, an EDID as hex text). A line has its table and
    // report for that and keeps none of it.
    virtual void output(const std::string& text) = 0;
    // The work has ended; its converter is still connected. The firmware
    // version word it read from the converter then, if it read one.
    virtual std::optional<std::string> ended(ConverterSession& session) = 0;
    // What the work is about to send the converter, for the unit's record:
    // the firmware image it programs, the EDID it writes.
    virtual void sending(const SentContent&) {}

    // Nobody chooses files for a command: what it writes is named on its command line.
    std::optional<std::string> chooseFileToOpen(const FileRequest&) override { return std::nullopt; }
    std::optional<ChosenFile> chooseFileToSave(const FileRequest&) override { return std::nullopt; }
};

// A command's work on one converter, with its own session. It ends as its
// result says; one that throws has failed with the exception's text, or was
// refused when the text is about the operator's input (InputError). On a
// line each unit runs on a thread of its own.
using UnitWork = std::function<DeviceResult(const LineUnit& unit, UnitProgress& progress, std::stop_token stop)>;

}  // namespace cv1::cli
