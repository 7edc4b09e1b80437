#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "converter/converter_bus.h"
#include "vocabulary/progress_sink.h"
#include "sim_bridge.h"
#include "virtual_clock.h"

namespace cv1::test {

using Bytes = std::vector<std::uint8_t>;

// A converter bus over the in-process simulator with a virtual clock; the
// bridge answers unless the options say otherwise.
class BusFixture : public ::testing::Test {
protected:
    explicit BusFixture(sim::SimOptions options = {}) : bridge(options, clock), bus(bridge, cells, clock) {
        bridge.CH341OpenDevice(0);
        cells.ChipVersion = bridge.CH341GetVerIC(0);
        bridge.clearTrace();
    }

    // The bytes written by each I2C transaction, in order.
    std::vector<Bytes> i2cWrites() const {
        std::vector<Bytes> writes;
        for (const auto& t : bridge.i2cTrace()) writes.push_back(t.write);
        return writes;
    }

    VirtualClock clock;
    sim::SimBridge bridge;
    StateCells cells;
    ConverterBus bus;
};

// The frames of single-register writes, address byte first.
inline std::vector<Bytes> registerWrites(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> pairs) {
    std::vector<Bytes> frames;
    for (const auto& [reg, value] : pairs) frames.push_back({0x9E, reg, value});
    return frames;
}

template <typename Table>
std::vector<Bytes> tableWrites(const Table& table) {
    std::vector<Bytes> frames;
    for (std::size_t i = 0; i + 1 < table.size(); i += 2) frames.push_back({0x9E, table[i], table[i + 1]});
    return frames;
}

inline void append(std::vector<Bytes>& to, const std::vector<Bytes>& more) { to.insert(to.end(), more.begin(), more.end()); }

// Collects every progress report.
class RecordingProgress final : public ProgressSink {
public:
    void reportProgress(std::int32_t percent) override { values.push_back(percent); }
    std::vector<std::int32_t> values;
};

}  // namespace cv1::test
