/*
 * Decides whether combined transfers can be relied on by reading the same version registers twice,
 * first with single calls as the reference and then combined. ProveTransport holds the bus across
 * both reads and leaves the bridge in the mode its outcome names. ProveTransportAtConnect passes
 * on the text, which is filled only when the combined read was refused.
 */
#include "converter/transport_proof.h"

#include <array>
#include <cstdio>
#include <span>

#include "converter/firmware_version.h"
#include "converter/register_map.h"

namespace cv1 {

namespace {

struct VersionRead {
    std::array<std::uint8_t, VersionRegisterCount> bytes{};
    bool answered = true;
};

// The version registers as ReadFirmwareVersion reads them, each access
// through queueStreamI2C, which a combining bridge puts into one stream and
// any other makes one call each.
VersionRead readVersion(Bridge& bridge, std::uint32_t index) {
    VersionRead read;
    const std::array<std::uint8_t, 3> bank{ConverterAddress, Reg::BankSelect, Bank::Main};
    read.answered = bridge.queueStreamI2C(index, bank, {});
    for (std::size_t i = 0; i < VersionRegisterCount; ++i) {
        const std::array<std::uint8_t, 2> frame{ConverterAddress, static_cast<std::uint8_t>(Reg::Version + i)};
        // The call stands before the && so that a failed access does not stop the remaining
        // registers from being queued.
        read.answered = bridge.queueStreamI2C(index, frame, std::span(read.bytes).subspan(i, 1)) && read.answered;
    }
    // The flush must precede the return, which copies the bytes and takes the count of unanswered
    // accesses; either could otherwise miss accesses still queued.
    bridge.flush();
    return {read.bytes, bridge.takeUnansweredQueued() == 0 && read.answered};
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // Four chars hold a blank, two hex digits and the terminator; the first byte gets no
        // blank, so 0x01 and 0x2A give "01 2A".
        char digits[4];
        std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", byte);
        text += digits;
    }
    return text;
}

}  // namespace

TransportProof ProveTransport(ConverterBus& bus) {
    Bridge& bridge = bus.bridge();
    if (!bus.bridgePresent() || !bridge.offersCombined()) return {TransportProof::Outcome::NotOffered, {}};
    const auto hold = bus.exclusive();
    const std::uint32_t index = bus.deviceIndex();

    bridge.useCombined(false);
    const VersionRead single = readVersion(bridge, index);
    // Without a reference there is nothing to judge by, so the bridge stays at single calls.
    if (!single.answered) return {TransportProof::Outcome::NoAnswer, {}};
    bridge.useCombined(true);
    const VersionRead combined = readVersion(bridge, index);
    if (combined.answered && combined.bytes == single.bytes) return {TransportProof::Outcome::Combined, {}};

    // Undoes the trial setting, so that later accesses do not use the transport that just failed.
    bridge.useCombined(false);
    const std::string found = combined.answered ? "read the version as " + hexBytes(combined.bytes) +
                                                      " where single calls read " + hexBytes(single.bytes)
                                                : "went unanswered where single calls read the version";
    return {TransportProof::Outcome::PerAccess,
            "the bridge library's combined transfer " + found +
                "; this connection uses one call per access, which makes firmware updates several times "
                "slower (a newer bridge library may combine them; --bridge vendor,single or lib:PATH,single skips this check)"};
}

std::optional<std::string> ProveTransportAtConnect(ConverterBus& bus) {
    const TransportProof proof = ProveTransport(bus);
    if (proof.text.empty()) return std::nullopt;
    bus.bridge().note(proof.text);
    return proof.text;
}

}  // namespace cv1
