#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "converter/converter_bus.h"
#include "operator/operation.h"
#include "operator/scripted_operator.h"
#include "sim_bridge.h"
#include "virtual_clock.h"

namespace cv1::test {

using Bytes = std::vector<std::uint8_t>;

// A connected converter in the simulator, a virtual clock and a scripted
// operator: what an EDID transfer runs against.
class TransferFixture : public ::testing::Test {
protected:
    // `words` as they follow "sim:" in the --bridge option.
    void start(const std::string& words) {
        const sim::SimOptions options = sim::parseSimOptions(words);
        bridge = std::make_unique<sim::SimBridge>(options, clock);
        bus = std::make_unique<ConverterBus>(*bridge, cells, clock);
        bridge->CH341OpenDevice(0);
        cells.ChipVersion = bridge->CH341GetVerIC(0);
        cells.ConverterConnected = 1;
        cells.ModelFlag = options.model;
        forget();
    }

    OperationContext context() { return {*bus, cells, *op, *op}; }

    // Starts a fresh record of traffic, waits, messages and progress.
    void forget() {
        bridge->clearTrace();
        clock.waits.clear();
        clock.nowMs = 0;
        op = std::make_unique<ScriptedOperator>();
    }

    Bytes flash(std::uint32_t address, std::size_t count) const {
        Bytes bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.push_back(bridge->converter().flash().read(address + static_cast<std::uint32_t>(i)));
        return bytes;
    }

    // The values written, one register at a time, to `reg`.
    std::vector<std::uint8_t> writesTo(std::uint8_t reg) const {
        std::vector<std::uint8_t> values;
        for (const auto& t : bridge->i2cTrace())
            if (t.write.size() == 3 && t.read.empty() && t.write[1] == reg) values.push_back(t.write[2]);
        return values;
    }

    // How many reads started at `reg`.
    std::size_t readsOf(std::uint8_t reg) const {
        std::size_t count = 0;
        for (const auto& t : bridge->i2cTrace())
            if (t.write.size() == 2 && t.write[1] == reg && !t.read.empty()) ++count;
        return count;
    }

    // The converter answers in its own time, so how often the host polls
    // (20 ms after each miss) is the converter's business; the waits the host
    // always makes are the others.
    static constexpr std::uint32_t StatusPollMs = 20;
    std::vector<std::uint32_t> fixedWaits() const {
        std::vector<std::uint32_t> fixed;
        for (std::uint32_t wait : clock.waits)
            if (wait != StatusPollMs) fixed.push_back(wait);
        return fixed;
    }
    std::uint64_t fixedWaitMs() const {
        const std::vector<std::uint32_t> fixed = fixedWaits();
        return std::accumulate(fixed.begin(), fixed.end(), std::uint64_t{0});
    }
    std::uint64_t pollWaitMs() const { return clock.nowMs - fixedWaitMs(); }

    // The frames sent, with each run of repeated reads of a status register
    // counted as one read.
    std::vector<Bytes> framesWithoutRepeatedReads() const {
        std::vector<Bytes> collapsed;
        for (const Bytes& f : frames())
            if (collapsed.empty() || f.size() != 2 || collapsed.back() != f) collapsed.push_back(f);
        return collapsed;
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& shown : op->messages()) texts.push_back(shown.message.text);
        return texts;
    }

    std::vector<std::int32_t> progressValues() const {
        std::vector<std::int32_t> values;
        for (const auto& [text, percent] : op->progress()) values.push_back(percent);
        return values;
    }

    // What the host sent in each I2C transaction, address first (a read shows
    // as the register it starts at).
    std::vector<Bytes> frames() const {
        std::vector<Bytes> sent;
        for (const auto& t : bridge->i2cTrace()) sent.push_back(t.write);
        return sent;
    }

    static Bytes pattern(std::size_t count) {
        Bytes bytes(count);
        for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return bytes;
    }

    StateCells cells;
    VirtualClock clock;
    std::unique_ptr<ScriptedOperator> op = std::make_unique<ScriptedOperator>();
    std::unique_ptr<sim::SimBridge> bridge;
    std::unique_ptr<ConverterBus> bus;
};

}  // namespace cv1::test
