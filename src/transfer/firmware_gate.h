#pragma once

#include <optional>

#include "converter/state_cells.h"
#include "vocabulary/device_result.h"

namespace cv1::transfer {

// Every EDID transfer needs the converter's firmware (its EDID windows, and
// the EDID it keeps, which the next update of a converter without firmware
// erases anyway). One that the connection round found running no firmware is
// refused at once, with what to do, rather than polled until its waits run out.
inline std::optional<DeviceResult> NoFirmwareRefusal(const StateCells& cells) {
    if (cells.Found.load() != ConverterFound::NoFirmware) return std::nullopt;
    return DeviceResult::failure(NoFirmwareText);
}

}  // namespace cv1::transfer
