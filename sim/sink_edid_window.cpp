#include "sink_edid_window.h"

namespace cv1::sim {

namespace {
constexpr std::uint8_t LastVersion = 0x8D;
constexpr std::uint8_t Preparation = 0xB3;
constexpr std::uint8_t OutputSelect = 0xB1;
constexpr std::uint8_t BlockIndex = 0xB2;
constexpr std::uint8_t Window = 0x90;
constexpr std::size_t WindowBytes = 32;
constexpr std::uint8_t PreparationValues[] = {0xAA, 0x0A, 0xBB, 0x0B};
}  // namespace

void SinkEdidWindow::restart() { preparedSteps_ = 0; }

void SinkEdidWindow::afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers) {
    if (reg == Preparation && !prepared()) {
        if (value == PreparationValues[preparedSteps_]) {
            ++preparedSteps_;
        } else {
            preparedSteps_ = value == PreparationValues[0] ? 1 : 0;
        }
        return;
    }
    if (reg != BlockIndex) return;
    if ((registers[LastVersion] & 0x01) != 0 && !prepared()) return;

    const auto& sink = sinks_[registers[OutputSelect] & 0x01];
    const std::size_t first = static_cast<std::size_t>(value) * WindowBytes;
    for (std::size_t n = 0; n < WindowBytes; ++n) {
        const std::size_t at = first + n;
        registers[Window + n] = sink && at < sink->size() ? (*sink)[at] : 0x00;
    }
}

}  // namespace cv1::sim
