#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "cli/commands.h"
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

// One converter's update: connect, choose the image, program and verify it.
// A stop asked for before the flash is opened leaves the unit stopped; once
// the erase has begun the update runs to its end. Throws OperatorDeclined
// when `confirm` says no.
DeviceResult updateUnit(const GlobalOptions& options, const firmware::PreparedUpdate& update, const std::string& path,
                        const LineUnit& unit, UnitProgress& progress, std::stop_token stop,
                        const UpdateConfirmation& confirm = {});

}  // namespace cv1::cli
