/*
 * Checks the raw bytes of an EDID and makes the padded, repaired copy that is decoded afterwards.
 * Input that cannot be an EDID ends in an exception; other faults become findings, from the header
 * through the length against the announced blocks to the block checksums. Findings and checksum
 * results describe the input as it came. The copy is repaired last, once the checks are done, so
 * the repairs hide none of the faults.
 */
#include "edid/report/edid_integrity.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "edid/edid_checksums.h"
#include "edid/edid_image.h"
#include "edid/edid_input_bytes.h"

namespace cv1::edid {

namespace {

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", b);
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

// The index is tested first because the base block starts with the header and has no tag byte.
std::string blockName(int index, std::uint8_t tag) {
    if (index == 0) return "Base EDID";
    switch (tag) {
    case 0x02: return "CTA-861";
    case 0x10: return "Video Timing Block";
    case 0x40: return "Display Information";
    case 0x50: return "Localized String";
    case 0x60: return "Digital Packet Video Link";
    case 0x70: return "DisplayID";
    case 0xF0: return "Block Map";
    case 0xFF: return "Manufacturer";
    default: return "Unknown (tag " + hexByte(tag) + ")";
    }
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

EdidIntegrity CheckEdidIntegrity(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    // Has to come first: the header comparison and the bytes quoted in the messages need eight
    // bytes to be there.
    if (size < EdidHeader.size()) {
        throw NotAnEdid("The input holds " + plural(size, "byte", "bytes") +
                        ", too few for the 8-byte EDID header 00 FF FF FF FF FF FF 00; it is no EDID.");
    }
    const int wrongHeaderBytes = WrongEdidHeaderBytes(bytes);
    // Damage up to this limit still passes as an EDID; it becomes a failure below, and the copy
    // gets the correct header.
    if (wrongHeaderBytes > EdidHeaderMaxDamagedBytes) {
        throw NotAnEdid("The input holds " + plural(size, "byte", "bytes") + " starting with " +
                        hexBytes(bytes.first(EdidHeader.size())) +
                        " instead of the EDID header 00 FF FF FF FF FF FF 00; it is no EDID.");
    }

    EdidIntegrity result;
    auto finding = [&](FindingLevel level, int block, std::string text) {
        result.findings.push_back({level, block, std::move(text)});
    };
    if (wrongHeaderBytes > 0) {
        finding(FindingLevel::Failure, 0,
                "The header reads " + hexBytes(bytes.first(EdidHeader.size())) +
                    " instead of 00 FF FF FF FF FF FF 00; many sources ignore such an EDID.");
    }

    const std::size_t wholeBlocks = size / EdidBlockSize;
    // The base block is added to the extension count, so a count of 2 means 3 blocks and the range
    // is 1 to 256. Input that ends before the count byte is taken to announce the base block
    // alone.
    const std::size_t announced =
        size > EdidByte::ExtensionCount ? std::size_t{1} + bytes[EdidByte::ExtensionCount] : 1;

    if (wholeBlocks == 0) {
        finding(FindingLevel::Failure, 0,
                "The base block is cut short: " + std::to_string(EdidBlockSize - size) + " of its 128 bytes are missing.");
    } else if (wholeBlocks < announced) {
        // With 2 extensions announced and 300 bytes present, 3 * 128 - 300 = 84 bytes are missing;
        // 300 / 128 = 2 whole blocks, so 1 whole extension is present.
        const std::size_t missingBytes = announced * EdidBlockSize - size;
        finding(FindingLevel::Failure, WholeEdid,
                "The base block announces " + plural(announced - 1, "extension block", "extension blocks") +
                    " but " + std::to_string(wholeBlocks - 1) + " whole " +
                    (wholeBlocks - 1 == 1 ? "is" : "are") + " present; " + plural(missingBytes, "byte is", "bytes are") +
                    " missing.");
    } else if (size > announced * EdidBlockSize) {
        const std::size_t extra = size - announced * EdidBlockSize;
        finding(FindingLevel::Warning, WholeEdid,
                plural(extra, "byte follows", "bytes follow") + " the " +
                    plural(announced, "block", "blocks") +
                    " the base block announces; a source reads only the announced blocks.");
    }

    // The blocks a source reads: the announced ones that are present. A base
    // block cut short is decoded from what there is, the rest zero.
    const std::size_t decodedBlocks = std::clamp<std::size_t>(std::min(wholeBlocks, announced), 1, EdidMaxBlocks);
    // An input of 100 bytes has no whole block, but the clamp keeps one: 128 zeros are laid down
    // and the 100 bytes copied over them. Bytes beyond the decoded blocks are not copied.
    result.decodable.assign(decodedBlocks * EdidBlockSize, 0);
    std::copy_n(bytes.begin(), std::min(size, result.decodable.size()), result.decodable.begin());

    for (std::size_t block = 0; block < decodedBlocks; ++block) {
        // Taken from the input and not from the copy, where the zero padding would make a base
        // block cut short look whole.
        const auto original = bytes.subspan(std::min(size, block * EdidBlockSize));
        const bool whole = original.size() >= EdidBlockSize;
        EdidBlockInfo info;
        info.index = static_cast<int>(block);
        info.tag = result.decodable[block * EdidBlockSize];
        info.name = blockName(info.index, info.tag);
        if (whole) {
            const std::uint8_t sum = EdidByteSum(original.first(EdidBlockSize));
            info.checksumGood = sum == 0;
            if (!info.checksumGood) {
                // The 128 bytes of a good block add up to 0 modulo 256, so the excess is taken off
                // the stored byte: stored 0x40 with a sum of 0x05 should be 0x3B. The cast wraps
                // the result when the sum is the larger.
                const unsigned stored = original[EdidBlockSize - 1];
                finding(FindingLevel::Failure, info.index,
                        "The checksum is " + hexByte(stored) + " but should be " +
                            hexByte(static_cast<std::uint8_t>(stored - sum)) +
                            "; a source may refuse this block.");
            }
        } else {
            // This is a base block cut short, for which the finding about its length was already
            // made, so no checksum finding is added.
            info.checksumGood = false;
        }
        result.blocks.push_back(info);
    }

    // The repaired copy for the library.
    auto& copy = result.decodable;
    std::copy(EdidHeader.begin(), EdidHeader.end(), copy.begin());
    // The count must match the blocks in the copy, not those announced. It fits the byte, as
    // decodedBlocks is at most 256.
    copy[EdidByte::ExtensionCount] = static_cast<std::uint8_t>(decodedBlocks - 1);
    for (std::size_t block = 0; block < decodedBlocks; ++block) {
        const auto span = std::span(copy).subspan(block * EdidBlockSize, EdidBlockSize);
        // Done after the header and the count are written, since both are part of the base block's
        // sum. When the other 127 bytes add up to 0, the cast turns 256 into 0.
        span[EdidBlockSize - 1] = static_cast<std::uint8_t>(256u - EdidByteSum(span.first(EdidBlockSize - 1)));
    }
    return result;
}

}  // namespace cv1::edid
