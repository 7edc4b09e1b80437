#include "sink_edid_window.h"

#include <algorithm>

namespace cv1::sim {

namespace {
constexpr std::uint8_t LastVersion = 0x8D;
constexpr std::uint8_t Preparation = 0xB3;
constexpr std::uint8_t OutputSelect = 0xB1;
constexpr std::uint8_t BlockIndex = 0xB2;
constexpr std::uint8_t Window = 0x90;
constexpr std::size_t WindowBytes = 32;
constexpr std::uint8_t PreparationValues[] = {0xAA, 0x0A, 0xBB, 0x0B};
// The least time from each step of the preparation to the next.
constexpr std::uint64_t PreparationGapsUs[] = {100000, 200000, 100000};
}  // namespace

void SinkEdidWindow::restart() {
    preparedSteps_ = 0;
    fetch_.reset();
}

void SinkEdidWindow::takePreparationStep(std::uint8_t value, std::uint64_t nowUs) {
    const bool inTime = preparedSteps_ == 0 || nowUs - lastStepUs_ >= PreparationGapsUs[preparedSteps_ - 1];
    if (value == PreparationValues[preparedSteps_] && inTime) {
        ++preparedSteps_;
    } else {
        preparedSteps_ = value == PreparationValues[0] ? 1 : 0;
    }
    lastStepUs_ = nowUs;
}

bool SinkEdidWindow::fetchesBlocks(const Registers& registers, std::uint64_t nowUs) const {
    if ((registers[LastVersion] & 0x01) == 0) return true;
    return prepared() && nowUs - lastStepUs_ >= PreparationSettleUs;
}

void SinkEdidWindow::afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers, std::uint64_t nowUs) {
    if (reg == Preparation && !prepared()) {
        takePreparationStep(value, nowUs);
        return;
    }
    if (reg != BlockIndex || !fetchesBlocks(registers, nowUs)) return;
    fetch_ = Fetch{static_cast<std::size_t>(registers[OutputSelect] & 0x01), value, nowUs + BlockLoadUs};
    std::fill_n(registers.begin() + Window, WindowBytes, 0xFF);
}

void SinkEdidWindow::catchUp(std::uint64_t nowUs, Registers& registers) {
    if (!fetch_ || nowUs < fetch_->dueUs) return;
    const auto& sink = sinks_[fetch_->output];
    const std::size_t first = static_cast<std::size_t>(fetch_->block) * WindowBytes;
    for (std::size_t n = 0; n < WindowBytes; ++n) {
        const std::size_t at = first + n;
        registers[Window + n] = sink && at < sink->size() ? (*sink)[at] : 0x00;
    }
    fetch_.reset();
}

}  // namespace cv1::sim
