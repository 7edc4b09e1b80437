#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sink_monitors.h"

namespace cv1::sim {

// The "DP Split" window onto the EDIDs of the monitors on its outputs, in bank
// 0xE0, in device time:
//   0xB3        preparation: 0xAA, 0x0A, 0xBB, 0x0B written in this order, at
//               least 100, 200 and 100 ms apart
//   0xB1        output: bit 0 selects Out1 (0) or Out2 (1)
//   0xB2        writing a block index 0..7 has the chip fetch EDID bytes
//               32 * index onwards of the selected output into the window; the
//               window reads 0xFF until the block arrives BlockLoadUs later
//   0x90..0xAF  the window
// Firmware whose last version register (0x8D) has bit 0 set fetches blocks
// only once the preparation has been written since the last restart and has
// settled for PreparationSettleUs; until then the window keeps what it held.
// A preparation step written too early or out of order starts it over. An
// output without a monitor, and bytes beyond a monitor's EDID, read 0x00.
class SinkEdidWindow {
public:
    using Registers = std::array<std::uint8_t, 256>;

    static constexpr std::uint64_t BlockLoadUs = 20000;
    static constexpr std::uint64_t PreparationSettleUs = 400000;

    explicit SinkEdidWindow(SinkMonitors sinks) : sinks_(std::move(sinks)) {}

    void afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers, std::uint64_t nowUs);
    // Fills the window once its block has arrived; called before every transaction.
    void catchUp(std::uint64_t nowUs, Registers& registers);
    void restart();

    bool prepared() const { return preparedSteps_ == PreparationLength; }

private:
    static constexpr std::size_t PreparationLength = 4;

    bool fetchesBlocks(const Registers& registers, std::uint64_t nowUs) const;
    void takePreparationStep(std::uint8_t value, std::uint64_t nowUs);

    struct Fetch {
        std::size_t output;
        std::uint8_t block;
        std::uint64_t dueUs;
    };

    SinkMonitors sinks_;
    std::size_t preparedSteps_ = 0;
    std::uint64_t lastStepUs_ = 0;
    std::optional<Fetch> fetch_;
};

}  // namespace cv1::sim
