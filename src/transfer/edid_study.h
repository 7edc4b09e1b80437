#pragma once

// Reading the monitor's EDID through the converter: from the splitter's sink
// window on a "DP Split", from the firmware's EDID command window on a
// "DP Emulator".

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "operator/operation.h"
#include "vocabulary/device_result.h"

namespace cv1::transfer {

inline constexpr std::size_t StudyBufferBytes = 528;
// Where the EDID starts in the study buffer of a "DP Emulator": its read data
// arrives one page late.
inline constexpr std::size_t FirmwareEdidOffset = 16;
inline constexpr std::size_t SinkEdidBytes = 256;

// The whole study: read, check, report, and what to load. `output` is the
// OutPort position (0 "Out1", 1 "Out2"), used by a "DP Split" only. The
// result's data are the bytes to load, as many as the EDID announces; none
// when it announces more than the buffers hold. An EDID that fails its check
// has been reported ("Edid read error!!!") and is still loaded: a told failure
// with data. When no bridge is present, the converter left a transfer
// unanswered or its firmware answered no request, what was read is no
// monitor's EDID: a failure, still to be shown, with no data.
DeviceResult StudyEdid(OperationContext& context, std::uint8_t output);

// "DP Split": 256 bytes of the sink on `output` into `destination`, after the
// converter's preparation when it is pending.
void ReadSinkEdid(OperationContext& context, std::uint8_t output, std::span<std::uint8_t, SinkEdidBytes> destination);
void PrepareStudy(ConverterBus& bus);

// "DP Emulator": 512 bytes into destination bytes 16..527. False when the
// firmware answered none of the requests.
bool ReadEdidViaFirmware(OperationContext& context, std::span<std::uint8_t, StudyBufferBytes> destination);

}  // namespace cv1::transfer
