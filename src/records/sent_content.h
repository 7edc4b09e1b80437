#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "records/operation_record.h"

namespace cv1::records {

// CRC-32 as zip and PNG use it.
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);

// What a record names of what an operation sent: the file (its name and
// SHA-256), the firmware image programmed (its CRC-32), the EDID written (its
// base block's checksum byte and monitor name).
void noteFile(OperationRecord& record, const std::string& name, std::span<const std::uint8_t> bytes);
void noteImage(OperationRecord& record, std::span<const std::uint8_t> image);
void noteEdid(OperationRecord& record, std::span<const std::uint8_t> edid);

}  // namespace cv1::records
