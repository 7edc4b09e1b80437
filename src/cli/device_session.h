#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "bridge/converter_session.h"
#include "cli/commands.h"
#include "operator/device_result.h"

namespace cv1::cli {

// The converter named by --bridge, reached as the main window reaches it.
struct ConnectedConverter {
    std::unique_ptr<ConverterSession> session;
    // What the connection round found: the caption, the model, the version.
    ConnectionChange connection;
};

// Starts a session on the --bridge converter and runs one connection round at
// 100 kHz, the speed the window starts with. Simulated converters keep
// simulated time, so their waits pass at once. A notice of the connection
// goes to standard error. Throws NoBridgeError when no bridge answers.
ConnectedConverter connectConverter(const GlobalOptions& options);
// The same for one bridge of a line, with its own trace file (none when empty);
// the connection's notice is left to the caller.
ConnectedConverter connectConverter(const BridgeChoice& bridge, const std::string& traceFile);

// Device work that did not end as asked; cv1 leaves with exit code 1 and its text.
class DeviceWorkFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws DeviceWorkFailed with the result's text unless the work succeeded.
void requireSuccess(const DeviceResult& result);

}  // namespace cv1::cli
