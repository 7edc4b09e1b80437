#pragma once

#include <cstdint>
#include <optional>

#include "converter/converter_bus.h"
#include "vocabulary/device_result.h"
#include "vocabulary/progress_sink.h"

namespace cv1::firmware {

// Why a backup holds nothing: each says what to do.
inline constexpr const char* BackupBridgeGoneText =
    "the bridge went away during the read; plug it in again and read once more";
inline constexpr const char* BackupUnansweredText =
    "the converter did not answer while its flash was read; check that it is powered and its I2C cable sits on "
    "the bridge, then read once more";

// Reads the converter's flash from address 0, `length` bytes or the whole of
// what its model keeps, holding the bus for the whole read. The bytes come
// only when the converter answered every transfer of the read: a read it did
// not take part in would yield bytes it never sent (zeros), which must never
// pass for a backup.
DeviceResult ReadFlashBackup(ConverterBus& bus, std::optional<std::uint32_t> length, ProgressSink& progress);

}  // namespace cv1::firmware
