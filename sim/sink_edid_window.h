#pragma once

#include <array>
#include <cstdint>

#include "sink_monitors.h"

namespace cv1::sim {

// The "DP Split" window onto the EDIDs of the monitors on its outputs, in bank
// 0xE0:
//   0xB3        preparation: 0xAA, 0x0A, 0xBB, 0x0B written in this order
//   0xB1        output: bit 0 selects Out1 (0) or Out2 (1)
//   0xB2        writing a block index 0..7 loads EDID bytes 32 * index onwards
//               of the selected output into the window
//   0x90..0xAF  the window
// Firmware whose last version register (0x8D) has bit 0 set loads the window
// only once the preparation has been written since the last restart; until
// then the window keeps what it held. An output without a monitor, and bytes
// beyond a monitor's EDID, read 0x00.
class SinkEdidWindow {
public:
    using Registers = std::array<std::uint8_t, 256>;

    explicit SinkEdidWindow(SinkMonitors sinks) : sinks_(std::move(sinks)) {}

    void afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers);
    void restart();

    bool prepared() const { return preparedSteps_ == PreparationLength; }

private:
    static constexpr std::size_t PreparationLength = 4;

    SinkMonitors sinks_;
    std::size_t preparedSteps_ = 0;
};

}  // namespace cv1::sim
