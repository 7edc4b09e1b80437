#include "converter/connection_monitor.h"

#include <utility>

#include "converter/transport_proof.h"

namespace cv1 {

bool StartBridge(ConverterBus& bus) {
    auto lock = bus.exclusive();
    StateCells& cells = bus.cells();
    Bridge& bridge = bus.bridge();
    const std::uint32_t index = bus.deviceIndex();
    bridge.CH341SetDeviceNotify(index, [&cells](std::uint32_t event) { OnDeviceNotify(cells, event); });
    const bool opened = bridge.CH341OpenDevice(index);
    cells.ChipVersion.store(bridge.CH341GetVerIC(index));
    if (cells.ChipVersion.load() != 0) cells.DeviceNotifyState.store(DeviceEvent::Arrived);
    return opened;
}

void ApplySpeed(ConverterBus& bus, std::uint32_t speedPosition) {
    if (!bus.bridgePresent()) return;
    auto lock = bus.exclusive();
    bus.bridge().CH341SetStream(bus.deviceIndex(), speedPosition & 3);
}

ConnectionMonitor::ConnectionMonitor(ConverterBus& bus, std::string baseCaption)
    : bus_(bus), baseCaption_(std::move(baseCaption)) {}

ConnectionChange ConnectionMonitor::tick(std::uint32_t speedPosition) {
    const DeviceEvent state = bus_.cells().DeviceNotifyState.load();
    // A converter restarted by an update that brought its firmware back is
    // read again, as on an arrival.
    const bool restarted = state == DeviceEvent::Arrived && bus_.cells().ConverterRestarted.exchange(false);
    if (state == lastNotifyState_ && !restarted) return {};

    ConnectionChange change;
    if (state == DeviceEvent::Removed) {
        StateCells& cells = bus_.cells();
        cells.StudyPrepPending.store(0);
        cells.ConverterConnected.store(0);
        cells.Found.store(ConverterFound::NotRead);
        change.indicator = IndicatorLook{"Connect...", IndicatorLook::Colour::Black};
        change.updateEnabled = false;
        // A version beside "Connect..." would name a converter no longer there.
        change.caption = baseCaption_;
    } else if (state == DeviceEvent::Arrived) {
        change = arrive(speedPosition);
    }
    change.acted = true;
    lastNotifyState_ = state;
    return change;
}

ConnectionChange ConnectionMonitor::arrive(std::uint32_t speedPosition) {
    StateCells& cells = bus_.cells();
    Bridge& bridge = bus_.bridge();
    auto lock = bus_.exclusive();

    bridge.CH341CloseDevice(bus_.deviceIndex());
    bridge.reload();
    bridge.CH341OpenDevice(bus_.deviceIndex());

    ConnectionChange change;
    change.indicator = IndicatorLook{"Connect", IndicatorLook::Colour::Black};
    change.updateEnabled = true;

    cells.ChipVersion.store(bridge.CH341GetVerIC(bus_.deviceIndex()));
    cells.Found.store(ConverterFound::NotRead);
    if (cells.ChipVersion.load() == 0) return change;

    cells.ConverterConnected.store(1);
    ApplySpeed(bus_, speedPosition);
    const std::uint64_t unansweredBefore = bus_.unansweredTransfers();
    ReadFirmwareVersion(bus_, change.versionBytes);
    const bool registersBlank = VersionRegistersBlank(change.versionBytes);
    change.notice = ProveTransportAtConnect(bus_);
    VersionCaption version = BuildVersionCaption(bus_, baseCaption_, change.versionBytes);
    change.found = FoundFromVersion(bus_.answeredSince(unansweredBefore), registersBlank, change.versionBytes);
    cells.Found.store(change.found);
    cells.StudyPrepPending.store(1);
    if (change.found != ConverterFound::Firmware) {
        // No model and no version: registers that read nothing would look
        // like a "DP Split"'s. The caption loses an earlier converter's version.
        const bool silent = change.found == ConverterFound::Nothing;
        change.indicator = IndicatorLook{silent ? NoConverterCaption : NoFirmwareCaption, IndicatorLook::Colour::Red};
        change.caption = baseCaption_;
        return change;
    }
    change.indicator = IndicatorLook{"Connected 2", IndicatorLook::Colour::Blue};
    change.caption = std::move(version.caption);
    change.model = version.model;
    change.version = std::move(version.version);
    return change;
}

std::string VersionWord(const ConnectionChange& found) {
    switch (found.found) {
        case ConverterFound::Nothing: return NoConverterWord;
        case ConverterFound::NoFirmware: return NoFirmwareWord;
        default: return found.version.value_or("");
    }
}

}  // namespace cv1
