#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "backends/bridge_choice.h"
#include "bridge/bridge.h"
#include "converter/converter_session.h"
#include "edid/edid_editor.h"
#include "edid/edid_fields.h"
#include "firmware/update_worker.h"
#include "platform/clock.h"

namespace cv1::gui {

// Everything the program shares for one run, owned by the application and
// handed to the windows: the converter's session, the caption the version is
// appended to, the EDID buffers and the loaded firmware file.
class AppState {
public:
    // The session opens device `deviceIndex` of the bridge (vendor:N).
    AppState(std::unique_ptr<Bridge> bridge, std::unique_ptr<Clock> clock, std::uint32_t deviceIndex = 0);

    ConverterSession session;
    // The session's, named here for the windows' many uses.
    StateCells& cells;
    ConverterBus& bus;

    Bridge& bridge() { return session.bridge(); }
    Clock& clock() { return session.clock(); }

    std::string BaseCaption;
    // Which bridge the session's is for the title when more than one of its
    // kind is plugged in (vendor:0, usb:1-4.2; empty otherwise).
    std::string BridgeName;
    // The --bridge value taken apart, for the words of why its bridge does
    // not answer; and why the program could not use it at all, if it could
    // not (the window then works without a converter and says so).
    BridgeChoice Choice;
    std::string BridgeProblem;
    // The hub tool named with --hub-tool; empty to look beside the program,
    // then on PATH.
    std::string HubToolPath;
    // The working EDID and the copy the editor's DIV box returns to (GUI
    // thread only).
    std::array<std::uint8_t, 512> EdidImage{};
    std::array<std::uint8_t, 512> EdidSnapshot{};
    // The editor's record of fields, filled by each decode and Refresh.
    edid::EdidFields EditorFields;

    edid::EdidWorkState edidWork() { return {EdidImage, EdidSnapshot, EditorFields}; }

    // The loaded firmware file (GUI thread only; an update works on the image
    // built from it before it starts).
    std::string FileText;
    std::uint32_t FileSize = 0;
    // The firmware file Load read last; empty until one was loaded.
    std::string FirmwarePath;

    // Last, so that it is gone (its update finished) before the session.
    firmware::UpdateWorker updateWorker;
};

}  // namespace cv1::gui
