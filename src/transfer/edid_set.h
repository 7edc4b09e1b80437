#pragma once

// The two commands that write an EDID into the converter: "EDID Set" from the
// main window and "EDID Write" from the editor.

#include <cstdint>
#include <span>

#include "operator/operation.h"
#include "vocabulary/device_result.h"

namespace cv1::transfer {

// Writes the first 256 bytes of a built image, resets the converter whatever
// the outcome and says "EDID OK" when nothing failed: the EDID was read back
// where the converter's own model keeps it, and the converter restarted to
// take it. A write that failed has been reported (a told failure); a written
// EDID whose reset did not happen is a failure still to be shown: the
// converter has not taken it yet.
DeviceResult SetEdid(OperationContext& context, std::span<const std::uint8_t, 256> image);

// Writes the editor's bytes and resets the converter only when the write went
// through; ends as SetEdid does, "EDID OK" included.
DeviceResult WriteEditorEdid(OperationContext& context, std::span<const std::uint8_t> bytes);

}  // namespace cv1::transfer
