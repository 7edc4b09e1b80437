#pragma once

// The phases of each EDID transfer, found in the I2C frames of a healthy run,
// so that a fault can be placed inside a named phase and stays there when the
// traffic changes. Frames are what the host wrote, address byte first.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cv1::test {

using FaultFrames = std::vector<std::vector<std::uint8_t>>;
using FrameMatch = std::function<bool(const std::vector<std::uint8_t>&)>;

// A stretch [first, end) of a healthy run's I2C transactions.
struct Phase {
    std::string name;
    std::size_t first;
    std::size_t end;

    // The unplug-after count that cuts the phase in its middle: every
    // transaction before it went through, at least one of its own is lost.
    std::size_t cutInside() const { return first + (end - first) / 2; }
};

inline FrameMatch writeOf(std::uint8_t reg, std::uint8_t value) {
    return [=](const auto& f) { return f.size() == 3 && f[1] == reg && f[2] == value; };
}
inline FrameMatch readOf(std::uint8_t reg) {
    return [=](const auto& f) { return f.size() == 2 && f[1] == reg; };
}
// A flash read through the read port (write [0x9E, 0x5F, count]).
inline FrameMatch flashChunkRead() {
    return [](const auto& f) { return f.size() == 3 && f[1] == 0x5F; };
}

// Where the `occurrence`th (from 0) frame that `matches` stands, counting
// from frame `from` on.
inline std::size_t frameAt(const FaultFrames& frames, const FrameMatch& matches, std::size_t occurrence = 0,
                           std::size_t from = 0) {
    for (std::size_t i = from; i < frames.size(); ++i)
        if (matches(frames[i]) && occurrence-- == 0) return i;
    ADD_FAILURE() << "the healthy run lacks a frame it should have";
    return frames.size();
}

// A write: the read of what the EDID area holds (32-byte flash chunks), then
// the firmware's page exchange of `pages` 16-byte pages on a "DP Emulator",
// the flash programming on a "DP Split"; both end with the read-back.
inline std::vector<Phase> EdidWritePhases(bool emulator, const FaultFrames& f, std::size_t pages) {
    // The area is read as far as the EDID written reaches.
    const std::size_t areaChunks = pages / 2;
    const std::size_t begin = frameAt(f, flashChunkRead(), areaChunks - 1) + 1;
    const Phase held{"reading what it holds", 0, begin};
    if (emulator) {
        const std::size_t store = frameAt(f, writeOf(0xB0, 0x00), 0, begin);
        const auto page = [&](std::size_t i) { return frameAt(f, writeOf(0xDE, 0x01), i, begin); };
        return {held,
                {"session", begin, frameAt(f, readOf(0x80), 0, begin)},
                {"ready wait", frameAt(f, readOf(0x80), 0, begin), frameAt(f, writeOf(0xB0, 0x01), 0, begin) + 1},
                {"page 0", page(0), page(1)},
                {"a middle page", page(pages / 2), page(pages / 2 + 1)},
                {"the last page", page(pages - 1), store},
                {"leaving transfer mode", store, store + 1},
                {"read-back", store + 1, f.size()}};
    }
    const std::size_t close = frameAt(f, writeOf(0x5A, 0x08), 0, begin);
    const auto page = [&](std::size_t i) { return frameAt(f, writeOf(0xFF, 0xE1), i, begin); };
    return {held,
            {"flash open", begin, begin + 8},
            {"block erase", begin + 8, begin + 16},
            {"page 0", page(0), page(1)},
            {"page 7", page(7), close},
            {"flash close", close, close + 2},
            {"read-back", close + 2, f.size()}};
}

// A study of a 256-byte monitor EDID: on a "DP Emulator" the data of pass k
// is EDID page k - 1; on a "DP Split" the preparation, then eight blocks.
inline std::vector<Phase> EdidStudyPhases(bool emulator, const FaultFrames& f) {
    if (emulator) {
        const auto data = [&](std::size_t page) { return frameAt(f, readOf(0x9E), page); };
        return {{"session", 0, frameAt(f, readOf(0x80))},
                {"ready wait", frameAt(f, readOf(0x80)), frameAt(f, writeOf(0xB0, 0x01)) + 1},
                {"the header's page", data(0), data(0) + 16},
                {"the extension's first page", data(8), data(8) + 16},
                {"the extension's last page", data(15), data(15) + 16}};
    }
    const auto block = [&](std::size_t b) -> Phase {
        return {"block " + std::to_string(b), frameAt(f, readOf(0xB1), b), frameAt(f, readOf(0x90), b) + 1};
    };
    return {{"preparation", 0, frameAt(f, readOf(0x8D), 1)}, block(0), block(3), block(7)};
}

// An export: the flash opening, then 16 chunks of 32 bytes.
inline std::vector<Phase> EdidExportPhases(const FaultFrames& f) {
    const auto chunk = [&](std::size_t k) -> Phase {
        return {"chunk " + std::to_string(k), frameAt(f, writeOf(0x5E, 0x5F), k), frameAt(f, flashChunkRead(), k) + 1};
    };
    return {{"flash opening", 0, frameAt(f, writeOf(0x5E, 0x5F), 0)}, chunk(0), chunk(8), chunk(15)};
}

}  // namespace cv1::test
