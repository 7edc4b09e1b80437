#pragma once

// The two commands that write an EDID into the converter: "EDID Set" from the
// main window and "EDID Write" from the editor.

#include <cstdint>
#include <span>

#include "operator/operation.h"

namespace cv1::transfer {

// How a write ended; whatever went wrong has been reported to the operator.
enum class EdidWriteEnd {
    Taken,         // written, and the converter restarted with it
    NotWritten,    // refused or failed; the converter keeps the EDID it had
    ResetRefused,  // written, but the reset that makes the converter take it did not happen
};

// Writes the first 256 bytes of a built image, resets the converter whatever
// the outcome and says "EDID OK" when nothing failed.
EdidWriteEnd SetEdid(OperationContext& context, std::span<const std::uint8_t, 256> image);

// Writes the editor's bytes and resets the converter only when the write went
// through.
EdidWriteEnd WriteEditorEdid(OperationContext& context, std::span<const std::uint8_t> bytes);

}  // namespace cv1::transfer
