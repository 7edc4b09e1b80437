#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "converter/converter_bus.h"
#include "converter/firmware_version.h"

namespace cv1 {

// What the connection indicator shows.
struct IndicatorLook {
    enum class Colour { Black, Blue, Red };
    // "Connect...", "Connect", "Connected 2", or where the bridge answers
    // without a converter that runs firmware, "No converter" or "No firmware"
    std::string caption;
    Colour colour;
};

// What one tick of the connection monitor changed, for the window to show.
// Empty members mean "leave as it is".
struct ConnectionChange {
    bool acted = false;  // the device state differed from the one handled last
    std::optional<IndicatorLook> indicator;
    std::optional<bool> updateEnabled;   // the firmware "Update" button
    std::optional<std::string> caption;  // the main window's caption
    std::optional<Model> model;          // the model the firmware version reveals
    std::optional<std::string> version;  // the firmware version alone, as the caption shows it
    FirmwareVersionBytes versionBytes{};
    // What answered behind the bridge; NotRead when no bridge answered.
    ConverterFound found = ConverterFound::NotRead;
    // One line for the operator about the connection (the bridge library's
    // combined transport refused), for each front end to show its own way.
    std::optional<std::string> notice;
};

// The version as a line's table and the records show it, from what a
// connection round found: the version where firmware runs, otherwise what
// was found instead ("no converter", "no firmware").
std::string VersionWord(const ConnectionChange& found);

// The indicator where the bridge answers but no converter does, and where the
// converter answers from its boot loader only: neither is "Connected 2".
inline constexpr char NoConverterCaption[] = "No converter";
inline constexpr char NoFirmwareCaption[] = "No firmware";

// Registers the notification routine and opens the bus's device of the
// bridge, as the program does at start-up. When a bridge already answers, the
// device is marked arrived so that the first tick of the monitor connects
// without waiting for an event. True when the bridge let the device be
// opened: it is plugged in, whether or not it answers.
bool StartBridge(ConverterBus& bus);

// Applies the selected I2C speed (the position in the speed list) while a
// bridge answers.
void ApplySpeed(ConverterBus& bus, std::uint32_t speedPosition);

// The once-a-second connection monitor: follows `DeviceNotifyState`, reopens
// the bridge after an arrival, applies the speed and reads the converter's
// firmware version. Only a state different from the last one handled acts, so
// an unplug and re-plug between two ticks is no change.
class ConnectionMonitor {
public:
    ConnectionMonitor(ConverterBus& bus, std::string baseCaption);

    ConnectionChange tick(std::uint32_t speedPosition);
    // None before the first tick.
    std::optional<DeviceEvent> lastNotifyState() const { return lastNotifyState_; }

private:
    ConnectionChange arrive(std::uint32_t speedPosition);

    ConverterBus& bus_;
    std::string baseCaption_;
    std::optional<DeviceEvent> lastNotifyState_;
};

}  // namespace cv1
