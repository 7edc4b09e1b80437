// Any text as a `--bridge` value: the first byte chooses a whole value (bit
// 7), else by bit 0 simulator words (taken by "sim:" and "usb-sim:" alike)
// or a USB port ("usb:"); the rest follows it.
//
// A whole value is taken apart or refused with one of the operator's
// messages; a value taken names a bridge whose device, when it is a
// library's, is named back to the same parts.
//
// Simulator words (also CV1_SIM) are refused only with the operator's
// message; accepted words come out as they were given, and empty words
// between commas change nothing. Words that name no file build both
// simulated bridges, which must answer a short session alike, as a present
// converter, a silent one, an absent one or one whose power is cut. A USB port is taken exactly when it is a bus
// number, a dash and dot-separated port numbers of up to three digits each;
// any other is refused with the operator's message before any USB access.
// Only the simulated bridges run on the simulated clock.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backends/make_bridge.h"
#include "fuzz_check.h"
#include "vocabulary/input_error.h"
#include "sim_options.h"

namespace {

std::size_t wordsStartingWith(std::string_view words, std::string_view start) {
    std::size_t count = 0;
    for (std::size_t at = 0; at <= words.size();) {
        const std::size_t comma = std::min(words.find(',', at), words.size());
        if (words.substr(at, comma - at).starts_with(start)) ++count;
        at = comma + 1;
    }
    return count;
}

bool namesAFile(const cv1::sim::SimOptions& options) {
    return options.flashFile || options.stateFile || options.edid.sinkFiles[0] || options.edid.sinkFiles[1];
}

// What a bridge answered to one short session: open, version, clock, then a
// scratch register written and read back and the firmware version read.
struct Session {
    bool opened = false;
    std::uint32_t version = 0;
    std::vector<bool> acknowledged;
    std::vector<std::uint8_t> read;
    bool operator==(const Session&) const = default;
};

Session runSession(cv1::Bridge& bridge) {
    Session session;
    bridge.CH341SetDeviceNotify(0, [](std::uint32_t) {});
    session.opened = bridge.CH341OpenDevice(0);
    session.version = bridge.CH341GetVerIC(0);
    bridge.CH341SetStream(0, 3);
    const std::array<std::uint8_t, 3> bank{0x9E, 0xFF, 0xE0};
    const std::array<std::uint8_t, 3> scratch{0x9E, 0x10, 0x5A};
    const std::array<std::uint8_t, 2> scratchRead{0x9E, 0x10};
    const std::array<std::uint8_t, 2> versionRead{0x9E, 0x89};
    std::array<std::uint8_t, 1> value{0xEE};
    std::array<std::uint8_t, 5> version{};
    version.fill(0xEE);
    session.acknowledged.push_back(bridge.CH341StreamI2C(0, bank, {}));
    session.acknowledged.push_back(bridge.CH341StreamI2C(0, scratch, {}));
    session.acknowledged.push_back(bridge.CH341StreamI2C(0, scratchRead, value));
    session.acknowledged.push_back(bridge.CH341StreamI2C(0, versionRead, version));
    session.read.push_back(value[0]);
    session.read.insert(session.read.end(), version.begin(), version.end());
    bridge.CH341CloseDevice(0);
    return session;
}

void checkSimulatorWords(const std::string& words) {
    cv1::sim::SimOptions options;
    try {
        options = cv1::sim::parseSimOptions(words);
    } catch (const std::invalid_argument& refused) {
        FUZZ_CHECK(std::string_view(refused.what()).starts_with("unknown simulator option") ||
                   std::string_view(refused.what()).starts_with("simulator option"));
        // The bridge value refuses the same words the same way, as wrong input.
        for (const char* prefix : {"sim:", "usb-sim:"}) {
            try {
                cv1::parseBridgeChoice(prefix + words);
                FUZZ_CHECK(!"a bridge was taken from refused words");
            } catch (const cv1::InputError& again) {
                FUZZ_CHECK(std::string_view(again.what()) == refused.what());
            }
        }
        return;
    }
    if (options.devices != 1) {
        // Several devices are the simulator's library's; one simulated bridge is one converter.
        for (const char* prefix : {"sim:", "usb-sim:"}) {
            try {
                cv1::parseBridgeChoice(prefix + words);
                FUZZ_CHECK(!"a simulated bridge took several devices");
            } catch (const cv1::InputError& refused) {
                FUZZ_CHECK(std::string_view(refused.what()).starts_with("simulator option 'devices="));
            }
        }
        return;
    }
    if (options.presentsClone()) {
        // A clone's descriptors and version are the simulated CH341's: the
        // in-process bridge refuses them, and the USB bridge opens a clone
        // only when it presents what the CH341 does.
        try {
            cv1::parseBridgeChoice("sim:" + words);
            FUZZ_CHECK(!"the in-process bridge took a clone's words");
        } catch (const cv1::InputError& refused) {
            FUZZ_CHECK(std::string_view(refused.what()).starts_with("simulator options 'chip-version='"));
        }
        if (namesAFile(options)) return;
        cv1::SimulatedClock clock;
        const std::unique_ptr<cv1::Bridge> overUsb = cv1::makeBridge(cv1::parseBridgeChoice("usb-sim:" + words), clock);
        const Session session = runSession(*overUsb);
        if (options.chipVersion < 0x20 || options.endpoints != cv1::usb::ch341Endpoints())
            FUZZ_CHECK(!session.opened && session.version == 0);
        return;
    }
    FUZZ_CHECK(options.flippedBits.size() == wordsStartingWith(words, "flip="));
    for (const cv1::sim::FlippedBit& flip : options.flippedBits) FUZZ_CHECK(flip.address < 0x80000 && flip.bit <= 7);
    if (options.flashFile) FUZZ_CHECK(!options.flashFile->empty() && options.flashFile->find(',') == std::string::npos);

    const cv1::sim::SimOptions padded = cv1::sim::parseSimOptions("," + words + ",,");
    FUZZ_CHECK(padded.model == options.model && padded.flashFile == options.flashFile &&
               padded.stateFile == options.stateFile && padded.absent == options.absent &&
               padded.silent == options.silent && padded.pinsRefused == options.pinsRefused &&
               padded.noConverter == options.noConverter && padded.staleAnswer == options.staleAnswer &&
               padded.eraseBusyMs == options.eraseBusyMs &&
               padded.unplugAfter == options.unplugAfter && padded.powerCutAfter == options.powerCutAfter &&
               padded.flippedBits.size() == options.flippedBits.size() &&
               padded.edid.sinkFiles == options.edid.sinkFiles && padded.edid.latePages == options.edid.latePages);

    if (words.empty() || namesAFile(options)) return;
    const cv1::BridgeChoice inProcessChoice = cv1::parseBridgeChoice("sim:" + words);
    const cv1::BridgeChoice usbChoice = cv1::parseBridgeChoice("usb-sim:" + words);
    FUZZ_CHECK(inProcessChoice.kind == cv1::BridgeKind::Simulated && usbChoice.kind == cv1::BridgeKind::UsbSimulated);
    FUZZ_CHECK(inProcessChoice.simulated() && usbChoice.simulated());
    cv1::SimulatedClock inProcessClock;
    cv1::SimulatedClock usbClock;
    const std::unique_ptr<cv1::Bridge> inProcess = cv1::makeBridge(inProcessChoice, inProcessClock);
    const std::unique_ptr<cv1::Bridge> overUsb = cv1::makeBridge(usbChoice, usbClock);
    const Session inProcessSession = runSession(*inProcess);
    const Session usbSession = runSession(*overUsb);
    Session usbAsVendor = usbSession;
    if (options.silent) {
        // The USB bridge starts clean with a transfer, which a silent chip
        // never answers, so over USB it does not even open; the vendor
        // library opens without one. All else the two answered must agree.
        FUZZ_CHECK(!usbSession.opened);
        usbAsVendor.opened = inProcessSession.opened;
    }
    // An unplug partway through ends the two sessions at different points:
    // the chip model is pulled out within the transfer that reaches the count.
    if (!options.unplugAfter) FUZZ_CHECK(inProcessSession == usbAsVendor);
    if (options.absent) {
        FUZZ_CHECK(!inProcessSession.opened && inProcessSession.version == 0);
        FUZZ_CHECK(std::none_of(inProcessSession.acknowledged.begin(), inProcessSession.acknowledged.end(),
                                [](bool ack) { return ack; }));
        FUZZ_CHECK(inProcessSession.read == std::vector<std::uint8_t>(6, 0xEE));
    } else if (options.silent) {
        // Plugged in, so it opens, but nothing answers.
        FUZZ_CHECK(inProcessSession.opened && inProcessSession.version == 0);
        FUZZ_CHECK(std::none_of(inProcessSession.acknowledged.begin(), inProcessSession.acknowledged.end(),
                                [](bool ack) { return ack; }));
        FUZZ_CHECK(inProcessSession.read == std::vector<std::uint8_t>(6, 0xEE));
    } else if (options.noConverter) {
        // The bridge answers; nothing acknowledges behind it.
        FUZZ_CHECK(inProcessSession.opened && inProcessSession.version == 0x30);
        FUZZ_CHECK(std::none_of(inProcessSession.acknowledged.begin(), inProcessSession.acknowledged.end(),
                                [](bool ack) { return ack; }));
    } else if (options.powerCutAfter && *options.powerCutAfter < 4) {
        // Power is cut at a transaction of its own (there is no 0th): those
        // before it are acknowledged, none after.
        FUZZ_CHECK(*options.powerCutAfter > 0);
        if (!options.unplugAfter || *options.unplugAfter > 4)
            for (std::size_t i = 0; i < inProcessSession.acknowledged.size(); ++i)
                FUZZ_CHECK(inProcessSession.acknowledged[i] == (i < *options.powerCutAfter));
    } else if (!options.unplugAfter || *options.unplugAfter > 4) {
        FUZZ_CHECK(inProcessSession.opened && inProcessSession.version == 0x30);
        FUZZ_CHECK(std::all_of(inProcessSession.acknowledged.begin(), inProcessSession.acknowledged.end(),
                               [](bool ack) { return ack; }));
        FUZZ_CHECK(inProcessSession.read[0] == 0x5A);
        if (options.edid.version)
            FUZZ_CHECK(std::equal(options.edid.version->begin(), options.edid.version->end(),
                                  inProcessSession.read.begin() + 1));
    }
}

void checkUsbPort(const std::string& path) {
    static const std::regex PortPath("[0-9]{1,3}-[0-9]{1,3}(\\.[0-9]{1,3})*");
    const bool taken = cv1::isUsbPortPath(path);
    FUZZ_CHECK(taken == std::regex_match(path, PortPath));
    // Taking the value apart opens nothing, so even a port that is taken
    // touches no USB host of this machine.
    try {
        const cv1::BridgeChoice choice = cv1::parseBridgeChoice("usb:" + path);
        FUZZ_CHECK(taken && choice.kind == cv1::BridgeKind::Usb && choice.usbPort == path && !choice.simulated());
    } catch (const cv1::InputError& refused) {
        FUZZ_CHECK(!taken);
        // A message is a C string: it ends at the first NUL of the path.
        const std::string expected = "'usb:" + path + "' names no USB port; expected usb:BUS-PORT such as usb:1-4.2";
        FUZZ_CHECK(std::string_view(refused.what()) == expected.c_str());
    }
}

bool startsWithOneOf(std::string_view text, std::initializer_list<std::string_view> starts) {
    return std::any_of(starts.begin(), starts.end(), [&](std::string_view start) { return text.starts_with(start); });
}

void checkWholeValue(const std::string& text) {
    cv1::BridgeChoice choice;
    try {
        choice = cv1::parseBridgeChoice(text);
    } catch (const cv1::InputError& refused) {
        // A message is a C string: it ends at the first NUL of the value.
        const std::string_view message = refused.what();
        FUZZ_CHECK(startsWithOneOf(message, {"unknown bridge '", "unknown simulator option", "simulator option", "'usb:"}));
        return;
    }
    FUZZ_CHECK(choice.text == text);
    FUZZ_CHECK(choice.simulated() == startsWithOneOf(text, {"sim:", "usb-sim:"}));
    FUZZ_CHECK(choice.throughLibrary() == startsWithOneOf(text, {"vendor", "lib:"}));
    if (choice.usbPort) FUZZ_CHECK(cv1::isUsbPortPath(*choice.usbPort));
    if (choice.deviceIndex) FUZZ_CHECK(*choice.deviceIndex < cv1::LibraryDeviceIndexes);
    if (!choice.throughLibrary()) return;
    FUZZ_CHECK(!choice.library.empty() && choice.single == text.ends_with(",single"));
    // Each of its devices named alone is taken back to the same library and index.
    for (std::uint32_t index : {0u, cv1::LibraryDeviceIndexes - 1}) {
        const cv1::BridgeChoice device = cv1::atDeviceIndex(choice, index);
        const cv1::BridgeChoice again = cv1::parseBridgeChoice(device.text);
        FUZZ_CHECK(again.kind == choice.kind && again.library == choice.library && again.deviceIndex == index &&
                   again.single == choice.single && again.sameDeviceAs(device));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 0x80) != 0)
        checkWholeValue(rest);
    else if ((data[0] & 1) == 0)
        checkSimulatorWords(rest);
    else
        checkUsbPort(rest);
    return 0;
}
