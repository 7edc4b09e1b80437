#pragma once

// Reading back the EDID the converter keeps in its flash.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "operator/operation.h"
#include "transfer/edid_write.h"
#include "vocabulary/device_result.h"

namespace cv1::transfer {

inline constexpr std::size_t ExportReadBytes = 512;

// Reads 512 bytes from the model's EDID address; the result's data are as many
// as the EDID announces (256 when it announces more than three extensions, as
// an erased area does). A "DP Split" is reset afterwards. A failure, still to
// be shown and with no data, when no bridge is present, the converter left a
// transfer unanswered or the reset did not happen. A success whose bytes are
// no EDID, or a damaged one, carries StoredEdidWarning as its text.
DeviceResult ExportEdid(OperationContext& context);

// What to tell of bytes read back from the EDID area: that they hold no EDID
// or fail its checks; empty for a sound EDID.
std::string StoredEdidWarning(std::span<const std::uint8_t> stored);

}  // namespace cv1::transfer
