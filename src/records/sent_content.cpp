#include "records/sent_content.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "edid/edid_image.h"
#include "edid/monitor_name.h"
#include "records/sha256.h"

namespace cv1::records {

namespace {

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void noteFile(OperationRecord& record, const std::string& name, std::span<const std::uint8_t> bytes) {
    record.inputName = name;
    record.inputSha256 = sha256Hex(bytes);
}

void noteImage(OperationRecord& record, std::span<const std::uint8_t> image) {
    if (!image.empty()) record.imageCrc = hex(crc32Of(image), 8);
}

void noteEdid(OperationRecord& record, std::span<const std::uint8_t> edid) {
    if (edid.size() < edid::EdidBlockSize) return;
    record.edidChecksum = hex(edid[edid::EdidByte::Block0Checksum], 2);
    // The name sits in block 0; the reading takes a whole core.
    std::vector<std::uint8_t> core(edid.begin(), edid.end());
    core.resize(std::max(core.size(), edid::EdidCoreSize), 0xFF);
    record.edidName = edid::ReadMonitorName(core);
}

}  // namespace cv1::records
