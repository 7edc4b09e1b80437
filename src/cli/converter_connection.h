#pragma once

#include <memory>
#include <string>

#include "backends/bridge_choice.h"
#include "converter/converter_session.h"

namespace cv1::cli {

// A converter a command works on, reached as the main window reaches it.
struct ConnectedConverter {
    std::unique_ptr<ConverterSession> session;
    // What the connection round found: the caption, the model, the version.
    ConnectionChange connection;
};

// Starts a session on the converter `bridge` names, with its trace in
// `traceFile` (none when empty), and runs one connection round at 100 kHz,
// the speed the window starts with. Simulated converters keep simulated time,
// so their waits pass at once. Throws NoBridgeError when no bridge answers.
ConnectedConverter connectConverter(const BridgeChoice& bridge, const std::string& traceFile);

}  // namespace cv1::cli
