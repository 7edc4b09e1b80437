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

// An EDID area as read, or nothing when the read did not happen or went
// unanswered.
using AreaRead = std::optional<std::vector<std::uint8_t>>;

// The sentence that ends a write that failed once pages went out: what the
// converter holds now, found by comparing the area read `after` the failure
// with the one read `before` the write and with what was `written` (the bytes
// the area was to hold), and what to do.
std::string FailedWriteText(std::span<const std::uint8_t> before, const AreaRead& after,
                            std::span<const std::uint8_t> written);

}  // namespace cv1::transfer
