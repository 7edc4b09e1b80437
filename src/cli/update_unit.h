#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "cli/commands.h"
#include "cli/converter_runner.h"
#include "cli/unit_progress.h"
#include "firmware/update_preparation.h"

namespace cv1::cli {

// What cv1 makes of an update that does not go ahead: the operator's input
// is refused (exit 2), a converter that is not there fails (exit 1), and a
// fault of the file names the file.
DeviceResult refusedUpdate(const firmware::UpdateRefused& refusal, const std::string& path);

// Asked once the converter's image is chosen, before anything is sent: true
// to go ahead. Empty where the operator has said yes already (--yes, or once
// for a whole line).
using UpdateConfirmation = std::function<bool()>;

// The text of an update the operator said no to.
inline constexpr char UpdateDeclinedText[] = "the update was not confirmed; nothing was sent";

// The models the converters of a line report, gathered before any of them
// is updated: a firmware file is for one model, so without --model a line of
// both refuses it on every unit. Shared by the line's units.
class LineModels {
public:
    // A unit tells once what its converter reported (nothing: no model, or it
    // did not connect), then waits for the rest of its line of `lineSize`.
    // The models all reported; nothing when a stop came first.
    std::optional<std::set<Model>> reportAndWait(std::size_t lineSize, std::optional<Model> reported,
                                                 std::stop_token stop);

private:
    std::mutex mutex_;
    std::condition_variable_any arrived_;
    std::size_t reported_ = 0;
    std::set<Model> models_;
};

// Why a line of both models refuses one firmware file without --model.
inline constexpr char BothModelsText[] =
    "the line holds converters of both models (DP Split and DP Emulator), but a firmware file is for one model, so "
    "none was updated; add --model split or --model emulator (the converters of the other model are then refused)";

// The update as the runner runs it on each converter: choose the image,
// program and verify it. A stop asked for before the flash is opened leaves
// the unit stopped; once the erase has begun the update runs to its end.
// Throws OperatorDeclined when `confirm` says no. With `lineModels` each unit
// first waits for every unit of its line to have connected, and refuses the
// file on a line of both models. `update` and `path` (the file's name, in its
// refusals) must outlive the task; `file` names it in the records.
ConverterTask updateTask(const firmware::PreparedUpdate& update, const std::string& path,
                         std::optional<LineFile> file = std::nullopt, UpdateConfirmation confirm = {},
                         LineModels* lineModels = nullptr);

}  // namespace cv1::cli
