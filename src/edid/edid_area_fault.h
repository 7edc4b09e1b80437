#pragma once

// What the bytes read from a converter's EDID area amount to. A read is
// faithful to the flash whatever it holds, so before anyone takes those bytes
// for an EDID the operator is told when they are none, or a damaged one.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cv1::edid {

struct EdidAreaFault {
    enum class Kind {
        Blank,     // every byte the same FF (erased) or 00: nothing stored
        NoHeader,  // bytes, but not an EDID's
        Damaged,   // an EDID whose checksums or extension count do not hold
    };
    Kind kind;
    // What gives it away: "all 256 bytes read FF (an erased EDID area)",
    // "checksum wrong in block 0".
    std::string detail;

    // The whole finding: "no EDID stored: " and the detail, or the detail of
    // a damaged EDID.
    std::string text() const { return kind == Kind::Damaged ? detail : "no EDID stored: " + detail; }
};

// Blocks the EDID announces beyond the bytes given: missing when the bytes
// are all there is of it, not read when only its first blocks were read.
enum class BlocksBeyond { Missing, NotRead };

// Nothing when `area` starts with the EDID header and every block it
// announces is present (or `beyond` is NotRead) with its checksum right.
std::optional<EdidAreaFault> FindEdidAreaFault(std::span<const std::uint8_t> area,
                                               BlocksBeyond beyond = BlocksBeyond::Missing);

}  // namespace cv1::edid
