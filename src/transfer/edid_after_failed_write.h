#pragma once

// What a failed EDID write left in the converter. Neither the firmware nor the
// flash controller says which pages it stored before a write broke off, so
// the only way to know is to read the EDID area back and compare it with what
// it held before the write and with what was sent.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cv1::transfer {

enum class AreaAfterFailedWrite {
    Unchanged,   // read back: the EDID it had
    HoldsNew,    // read back: the new EDID, although the write met a fault
    HoldsNone,   // read back: no EDID at all (an erased area)
    HoldsPart,   // read back: some pages of the new EDID, the old one no longer whole
    HoldsOther,  // read back: neither the old EDID nor any page of the new one
    Unread,      // the converter did not answer the read-back
};

// An EDID area as read, or nothing when the read did not happen or went
// unanswered.
using AreaRead = std::optional<std::vector<std::uint8_t>>;

// Compares the area read after the failure with the one read before the
// write and with what was `written` (the bytes the area was to hold).
AreaAfterFailedWrite CompareAfterFailedWrite(std::span<const std::uint8_t> before, const AreaRead& after,
                                             std::span<const std::uint8_t> written);

// The sentence that ends a failed write once pages were sent: what the
// converter holds now and what to do. `after` gives the read-back's findings.
std::string FailedWriteText(AreaAfterFailedWrite found, const AreaRead& after);

}  // namespace cv1::transfer
