#include "firmware/firmware_images.h"

#include <algorithm>
#include <cstdio>

#include "converter/model_description.h"
#include "firmware/crc8.h"

namespace cv1::firmware {

namespace {

constexpr std::size_t TrailerOffset = 0xFFE0;
constexpr std::size_t TrailerLength = 9;  // the last data byte and the eight after it
// The last data byte itself moves into the trailer, so data may end there.
constexpr std::size_t EmulatorDataLimit = TrailerOffset + 1;

std::string hexAddress(std::size_t address) {
    char text[2 + 2 * sizeof(std::size_t) + 1];  // "0x", every hex digit, the end
    std::snprintf(text, sizeof text, "0x%zX", address);
    return text;
}

}  // namespace

std::size_t ParseIntelHex(const std::vector<HexRecord>& records, std::span<std::uint8_t> image) {
    std::size_t upper = 0;
    std::size_t length = 0;
    for (const HexRecord& record : records) {
        switch (record.type) {
            case RecordType::Data: {
                const std::size_t start = upper + record.address;
                const std::size_t end = start + record.data.size();
                if (end > image.size())
                    refuseRecord(record, "the data ends at " + hexAddress(end) + ", beyond the " +
                                             hexAddress(image.size()) + " bytes the image may hold");
                std::copy(record.data.begin(), record.data.end(), image.begin() + static_cast<std::ptrdiff_t>(start));
                length = std::max(length, end);
                break;
            }
            case RecordType::ExtendedLinearAddress:
                upper = static_cast<std::size_t>((record.data[0] << 8) | record.data[1]) << 16;
                break;
            case RecordType::ExtendedSegmentAddress:
                if (record.data[0] != 0 || record.data[1] != 0)
                    refuseRecord(record, "extended segment addresses (type 0x02) other than 0 are not supported");
                break;
            default:
                break;
        }
    }
    return length;
}

std::vector<std::uint8_t> PackSequentialHex(const std::vector<HexRecord>& records) {
    std::vector<std::uint8_t> packed;
    for (const HexRecord& record : records)
        if (record.type == RecordType::Data) packed.insert(packed.end(), record.data.begin(), record.data.end());
    return packed;
}

FirmwareImage BuildSplitImage(std::string_view fileText) {
    const std::vector<HexRecord> records = ReadHexRecords(fileText);
    FirmwareImage image(SplitEraseSize, 0xFF);
    const std::size_t length = ParseIntelHex(records, image);
    if (length == 0) throw HexFileError("the file holds no data records");
    image.resize(length);
    return image;
}

FirmwareImage BuildEmulatorImage(std::string_view fileText) {
    const std::vector<std::uint8_t> packed = PackSequentialHex(ReadHexRecords(fileText));
    if (packed.empty()) throw HexFileError("the file holds no data records");
    // The trailer goes to 0xFFE0 and the CRC-8 to the last byte: data reaching
    // past 0xFFE0 would be overwritten there and flashed as if it were right.
    if (packed.size() > EmulatorDataLimit)
        throw HexFileError("the data records hold " + std::to_string(packed.size()) +
                           " bytes; a DP Emulator image holds at most " + std::to_string(EmulatorDataLimit) +
                           " (its last bytes carry the trailer and the CRC-8)");

    // The buffer is cleared first, so that the trailer never carries bytes of
    // an earlier image; it reaches eight bytes past the image for the trailer.
    std::vector<std::uint8_t> buffer(EmulatorImageSize + TrailerLength - 1, 0x00);
    std::copy(packed.begin(), packed.end(), buffer.begin());
    const std::size_t last = packed.size() - 1;
    const std::vector<std::uint8_t> trailer(buffer.begin() + static_cast<std::ptrdiff_t>(last),
                                            buffer.begin() + static_cast<std::ptrdiff_t>(last + TrailerLength));
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(last), buffer.end(), 0xFF);
    std::copy(trailer.begin(), trailer.end(), buffer.begin() + TrailerOffset);
    buffer.resize(EmulatorImageSize);
    buffer.back() = Crc8(std::span(buffer).first(EmulatorImageSize - 1));
    return buffer;
}

FirmwareImage BuildFirmwareImage(std::string_view fileText, Model model) {
    switch (Describe(model).firmwareImage) {
        case FirmwareImageForm::PlacedByAddress: return BuildSplitImage(fileText);
        case FirmwareImageForm::PackedWithCrc: break;
    }
    return BuildEmulatorImage(fileText);
}

}  // namespace cv1::firmware
