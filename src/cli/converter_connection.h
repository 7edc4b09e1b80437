#pragma once

#include <memory>
#include <string>

#include "bridge/converter_session.h"

namespace cv1::cli {

// A converter a command works on, reached as the main window reaches it.
struct ConnectedConverter {
    std::unique_ptr<ConverterSession> session;
    // What the connection round found: the caption, the model, the version.
    ConnectionChange connection;
};

// Starts a session on the converter behind `bridgeSpec`, with its trace in
// `traceFile` (none when empty), and runs one connection round at 100 kHz,
// the speed the window starts with. Simulated converters keep simulated time,
// so their waits pass at once. Throws NoBridgeError when no bridge answers.
ConnectedConverter connectConverter(const std::string& bridgeSpec, const std::string& traceFile);

// The clock a command's protocol waits go through: simulated converters keep
// simulated time, so their waits pass at once; real ones wait in real time.
std::unique_ptr<Clock> clockFor(const std::string& bridgeSpec);

}  // namespace cv1::cli
