#pragma once

#include <optional>
#include <string>

#include "converter/converter_bus.h"

namespace cv1 {

// Whether this connection may use the bridge's combined transport.
struct TransportProof {
    enum class Outcome {
        NotOffered,  // the bridge has no combined transport to prove (or no bridge answers)
        NoAnswer,    // the converter did not answer single calls: nothing to compare
        Combined,    // both reads agreed: combined from now on
        PerAccess,   // the combined read differed or went unanswered: one call per access
    };
    Outcome outcome;
    // One line for the operator when the combined transport was refused;
    // empty otherwise.
    std::string text;
};

// Reads the converter's version registers once with one call per access
// and once combined, and leaves the bridge combining only when both reads
// were answered and agree. A library whose raw stream calls are missing
// offers nothing to prove and stays at one call per access.
TransportProof ProveTransport(ConverterBus& bus);

// The proof on a new connection, right after its version read: when the
// combined transport is refused, notes it in the bridge's trace and returns
// the line the operator is to read.
std::optional<std::string> ProveTransportAtConnect(ConverterBus& bus);

}  // namespace cv1
