#pragma once

// `edid mend`: the few byte changes that make an EDID pass its check while
// it keeps advertising what it did (its timings, name, size and features).
// Every change is listed; what could not be mended is said.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edid/report/edid_report.h"

namespace cv1::edid {

struct ByteChange {
    std::size_t offset = 0;
    std::uint8_t before = 0, after = 0;
};

// One mend, and the bytes it changed.
struct MendStep {
    std::string what;
    std::vector<ByteChange> bytes;
};

struct MendedEdid {
    std::vector<std::uint8_t> bytes;
    std::vector<MendStep> steps;         // empty when the EDID was sound already
    std::vector<EdidFinding> remaining;  // the failures left; empty when mended

    bool sound() const { return remaining.empty(); }
    std::size_t changedBytes() const;
};

// Mends the whole blocks of `edid`; throws NotAnEdid for bytes that start
// with no EDID header.
MendedEdid MendEdid(std::span<const std::uint8_t> edid);

// For a window: what the mend did or could not do, a line a step with its
// bytes ("byte 20: F6 -> 80, byte 19: 04 -> 03").
std::string MendSummary(const MendedEdid& mended);

// "byte 20 (block 0, offset 20): F6 -> 80"
std::string ByteChangeText(const ByteChange& change);

}  // namespace cv1::edid
