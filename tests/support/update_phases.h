#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/state_cells.h"
#include "sim_bridge.h"

namespace cv1::test {

// The phases of a firmware update, as its I2C traffic shows them.
enum class UpdatePhase {
    Opening,
    Erasing,
    StatusPoll,
    BeforeFirstChunk,
    Programming,
    Closing,
    Verifying,
    LastReadChunk,
    BlankCheck,  // "DP Split": the samples of the area erased beyond the image
    Restarting,  // the version read once the converter was reset on the new image
};

inline const char* phaseName(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::Opening: return "opening";
        case UpdatePhase::Erasing: return "erasing";
        case UpdatePhase::StatusPoll: return "status poll";
        case UpdatePhase::BeforeFirstChunk: return "before the first chunk";
        case UpdatePhase::Programming: return "programming";
        case UpdatePhase::Closing: return "closing";
        case UpdatePhase::Verifying: return "verifying";
        case UpdatePhase::LastReadChunk: return "last read chunk";
        case UpdatePhase::BlankCheck: return "blank check";
        case UpdatePhase::Restarting: return "restarting";
    }
    return "?";
}

namespace frames {
using sim::BusTransaction;
inline bool writes(const BusTransaction& t, std::vector<std::uint8_t> bytes) { return t.write == bytes && t.read.empty(); }
inline bool isEraseCommand(const BusTransaction& t) { return writes(t, {0x9E, 0x5A, 0x01}); }
inline bool isDataPort(const BusTransaction& t) { return t.write.size() > 3 && t.write[1] == 0x59; }
inline bool isStatusRead(const BusTransaction& t) {
    return t.write == std::vector<std::uint8_t>{0x9E, 0x5F, 0x01} && t.read.size() == 1;
}
inline bool isReadChunk(const BusTransaction& t) {
    return t.write == std::vector<std::uint8_t>{0x9E, 0x5F, 0x20} && t.read.size() == 32;
}
}  // namespace frames

// Cuts the traffic of one healthy update into its phases. `trace` holds every
// I2C transaction of the bridge since it started; the update's own begin after
// the first `before` of them. Transactions are numbered from 1 over the whole
// trace, as the simulator's unplug-after=N counts them.
class UpdatePhases {
public:
    struct Span {
        std::size_t first;
        std::size_t last;
    };

    UpdatePhases(Model model, std::vector<sim::BusTransaction> trace, std::size_t before) : trace_(std::move(trace)) {
        using namespace frames;
        const auto numbers = [&](auto is) {
            std::vector<std::size_t> found;
            for (std::size_t i = before; i < trace_.size(); ++i)
                if (is(trace_[i])) found.push_back(i + 1);
            if (found.empty()) throw std::logic_error("the update's traffic lacks a phase");
            return found;
        };
        const auto erases = numbers(isEraseCommand);
        const auto data = numbers(isDataPort);
        auto chunks = numbers(isReadChunk);
        // The read-back's chunks follow each other, each after its address (9
        // writes); the blank check's samples come after them, behind an
        // opening of their own.
        std::size_t readBackChunks = 1;
        while (readBackChunks < chunks.size() && chunks[readBackChunks] == chunks[readBackChunks - 1] + 10) ++readBackChunks;
        const std::vector<std::size_t> samples(chunks.begin() + static_cast<std::ptrdiff_t>(readBackChunks), chunks.end());
        chunks.resize(readBackChunks);
        // A page ends with four command writes, a chunk with its five-write commit.
        const std::size_t lastPageEnd = data.back() + (model == Model::Split ? 4 : 5);
        // A read opens the flash (8 writes) and sets its mode (7 writes)
        // before the first chunk's address (9 writes).
        const auto openingOf = [&](std::size_t firstChunk) {
            const std::size_t from = firstChunk - 9 - 7 - 8;
            if (!writes(transaction(from), {0x9E, 0xFF, 0xE0}) || !writes(transaction(from + 8), {0x9E, 0xFF, 0xE1}))
                throw std::logic_error("a flash read does not open the flash where expected");
            return from;
        };
        const std::size_t verifyFrom = openingOf(chunks.front());
        // After the last flash read the converter is reset (no I2C) and its
        // version read again.
        const std::size_t restartFrom = (samples.empty() ? chunks.back() : samples.back()) + 1;
        if (restartFrom > trace_.size() || !writes(transaction(restartFrom), {0x9E, 0xFF, 0xE0}))
            throw std::logic_error("the update's traffic lacks the version read after its restart");
        const std::size_t verifyTo = samples.empty() ? restartFrom - 1 : openingOf(samples.front()) - 1;

        const auto middle = [](Span s) { return (s.first + s.last) / 2; };
        spans_[UpdatePhase::Opening] = {before + 1, erases.front() - 1};
        spans_[UpdatePhase::Erasing] = {erases.front(), data.front() - 1};
        spans_[UpdatePhase::Programming] = {data.front(), lastPageEnd};
        spans_[UpdatePhase::Verifying] = {verifyFrom, verifyTo};
        spans_[UpdatePhase::LastReadChunk] = spans_[UpdatePhase::Verifying];
        cut_[UpdatePhase::Opening] = middle(spans_[UpdatePhase::Opening]);
        cut_[UpdatePhase::Erasing] = erases[erases.size() / 2];
        cut_[UpdatePhase::Programming] = data[data.size() / 2];
        cut_[UpdatePhase::Verifying] = chunks[chunks.size() / 2];
        cut_[UpdatePhase::LastReadChunk] = chunks.back();
        spans_[UpdatePhase::Restarting] = {restartFrom, trace_.size()};
        cut_[UpdatePhase::Restarting] = restartFrom + 1;  // the first version register
        if (model == Model::Split) {
            if (samples.empty()) throw std::logic_error("the update's traffic lacks the blank check");
            spans_[UpdatePhase::BlankCheck] = {verifyTo + 1, restartFrom - 1};
            cut_[UpdatePhase::BlankCheck] = samples[samples.size() / 2];
            spans_[UpdatePhase::StatusPoll] = spans_[UpdatePhase::Erasing];
            spans_[UpdatePhase::Closing] = {lastPageEnd + 1, verifyFrom - 1};
            cut_[UpdatePhase::StatusPoll] = numbers(isStatusRead).front();
            cut_[UpdatePhase::Closing] = middle(spans_[UpdatePhase::Closing]);
        } else {
            // Each erase's wait ends in a status read; the last one closes the erase.
            spans_[UpdatePhase::Erasing].last = numbers(isStatusRead).back();
            spans_[UpdatePhase::BeforeFirstChunk] = {numbers(isStatusRead).back() + 1, data.front() - 1};
            cut_[UpdatePhase::BeforeFirstChunk] = middle(spans_[UpdatePhase::BeforeFirstChunk]);
        }
    }

    Span span(UpdatePhase phase) const { return spans_.at(phase); }
    // The number of the transaction a cell leaves unanswered first.
    std::size_t firstUnanswered(UpdatePhase phase) const { return cut_.at(phase); }
    // The unplug-after word for that cell: transaction N is the last one answered.
    std::string unplugWord(UpdatePhase phase) const { return "unplug-after=" + std::to_string(firstUnanswered(phase) - 1); }
    // The power-cut-after word that cuts the converter's power there instead.
    std::string powerCutWord(UpdatePhase phase) const {
        return "power-cut-after=" + std::to_string(firstUnanswered(phase) - 1);
    }
    const sim::BusTransaction& transaction(std::size_t number) const { return trace_.at(number - 1); }

    // Whether the first unanswered transaction of `phase` lies inside it and
    // is of the kind the phase is named for.
    bool cutFits(UpdatePhase phase) const {
        const std::size_t cut = firstUnanswered(phase);
        const Span s = span(phase);
        if (cut < s.first || cut > s.last) return false;
        switch (phase) {
            case UpdatePhase::StatusPoll: return frames::isStatusRead(transaction(cut));
            case UpdatePhase::Erasing: return frames::isEraseCommand(transaction(cut));
            case UpdatePhase::Programming: return frames::isDataPort(transaction(cut));
            case UpdatePhase::Verifying:
            case UpdatePhase::LastReadChunk:
            case UpdatePhase::BlankCheck: return frames::isReadChunk(transaction(cut));
            default: return true;
        }
    }

private:
    std::vector<sim::BusTransaction> trace_;
    std::map<UpdatePhase, Span> spans_;
    std::map<UpdatePhase, std::size_t> cut_;
};

}  // namespace cv1::test
