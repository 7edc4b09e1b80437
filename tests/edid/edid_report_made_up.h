#pragma once

// Made-up EDIDs for the report: the tool's own base block with extension
// blocks put together byte by byte, each showing one case real monitors
// rarely do (a data block libdisplay-info refuses, DisplayID 2.0, range
// limits in an odd form).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "edid/edid_generation.h"

namespace cv1::edid::made_up {

using Bytes = std::vector<std::uint8_t>;

inline void fixChecksums(Bytes& bytes) {
    for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) {
        unsigned sum = 0;
        for (std::size_t i = at; i < at + 127; ++i) sum += bytes[i];
        bytes[at + 127] = static_cast<std::uint8_t>(256 - sum % 256);
    }
}

// The tool's 1920x1080 base block alone (EDID 1.4, GTF range limits).
inline Bytes baseBlock() {
    const BuiltEdid built = BuildEdidImage(EdidChoice{"1920x1080@60", "", "", "", Model::Emulator, true});
    Bytes base(built.bytes.begin(), built.bytes.begin() + 128);
    base[126] = 0;
    fixChecksums(base);
    return base;
}

inline Bytes withExtensions(Bytes base, const std::vector<Bytes>& extensions) {
    base[126] = static_cast<std::uint8_t>(extensions.size());
    for (const Bytes& e : extensions) base.insert(base.end(), e.begin(), e.end());
    fixChecksums(base);
    return base;
}

// A CTA-861 revision 3 block of these data blocks and no detailed timings.
inline Bytes ctaBlock(const std::vector<Bytes>& dataBlocks) {
    Bytes block = {0x02, 0x03, 0x04, 0x70};
    for (const Bytes& d : dataBlocks) block.insert(block.end(), d.begin(), d.end());
    block[2] = static_cast<std::uint8_t>(block.size());
    block.resize(128, 0);
    return block;
}

// A DisplayID section of this version (0x13, 0x20) in an extension block.
inline Bytes displayIdBlock(std::uint8_t version, const std::vector<Bytes>& dataBlocks) {
    Bytes block = {0x70, version, 0x00, 0x00, 0x00};
    for (const Bytes& d : dataBlocks) block.insert(block.end(), d.begin(), d.end());
    block[2] = static_cast<std::uint8_t>(block.size() - 5);
    unsigned sum = 0;
    for (std::size_t i = 1; i < block.size(); ++i) sum += block[i];
    block.push_back(static_cast<std::uint8_t>(256 - sum % 256));
    block.resize(128, 0);
    return block;
}

inline const Bytes VideoData = {0x43, 0x90, 0x04, 0x5F};           // VICs 16 (native), 4, 95
inline const Bytes EmptySpeakerAllocation = {0x80};                // no bytes where 3 are due
inline const Bytes VideoCapability = {0xE2, 0x00, 0xC0};
// HDMI: physical address 3.0.0.0, 36- and 30-bit deep colour and 4:4:4,
// 340 MHz, HDMI VICs 1 and 3.
inline const Bytes HdmiVendor = {0x6C, 0x03, 0x0C, 0x00, 0x30, 0x00, 0x38, 0x44, 0x20, 0x00, 0x40, 0x01, 0x03};
inline const Bytes AmdVendor = {0x68, 0x1A, 0x00, 0x00, 0x01, 0x01, 0x28, 0x4B, 0x00};  // 40-75 Hz

// Type VII: 1920x1080 at 60 Hz, 148.5 MHz, preferred.
inline const Bytes TypeSevenTiming = {0x22, 0x00, 0x14, 0x13, 0x44, 0x02, 0x84, 0x7F, 0x07, 0x17, 0x01,
                                      0x57, 0x80, 0x2B, 0x00, 0x37, 0x04, 0x2C, 0x00, 0x03, 0x80, 0x04, 0x00};
inline const Bytes TypeEightVics = {0x23, 0x40, 0x02, 0x10, 0x04};  // VICs 16 and 4
// Type IX: 1920x1080 at 60 Hz by CVT, 2560x1440 at 75 Hz reduced blanking,
// 3840x2160 at 120 Hz reduced blanking 2.
inline const Bytes TypeNineFormulas = {0x24, 0x00, 0x12, 0x00, 0x7F, 0x07, 0x37, 0x04, 0x3B, 0x01, 0xFF, 0x09,
                                       0x9F, 0x05, 0x4A, 0x02, 0xFF, 0x0E, 0x6F, 0x08, 0x77};
inline const Bytes TypeFourDmts = {0x06, 0x00, 0x02, 0x04, 0x52};   // DMT 0x04 and 0x52
inline const Bytes DmtBitmap = {0x07, 0x00, 0x02, 0x08, 0x01};      // DMT 0x04 and 0x09

// The base block with its range limits descriptor (descriptor 2) of this
// type and these limits, in an EDID of this revision.
inline Bytes withRangeLimits(int revision, std::uint8_t type, std::uint8_t minV, std::uint8_t maxV, std::uint8_t minH,
                             std::uint8_t maxH, std::uint8_t clock) {
    Bytes base = baseBlock();
    base[19] = static_cast<std::uint8_t>(revision);
    std::uint8_t* d = &base[72];
    d[4] = 0;
    d[5] = minV;
    d[6] = maxV;
    d[7] = minH;
    d[8] = maxH;
    d[9] = clock;
    d[10] = type;
    d[11] = 0x0A;
    for (int i = 12; i < 18; ++i) d[i] = 0x20;
    if (type == 0x04) {
        // CVT 1.1, 0.25 MHz less, 1920 pixels, 16:9 and 15:9 (16:9
        // preferred), both blankings, horizontal shrink, 60 Hz.
        const std::uint8_t cvt[] = {0x11, 0x04, 0xF0, 0x48, 0x38, 0x80, 60};
        std::copy(std::begin(cvt), std::end(cvt), d + 11);
    }
    fixChecksums(base);
    return base;
}

struct MadeUp {
    std::string name;
    Bytes bytes;
};

inline std::vector<MadeUp> MadeUpEdids() {
    return {
        {"cta-with-empty-speaker-allocation",
         withExtensions(baseBlock(), {ctaBlock({VideoData, EmptySpeakerAllocation, HdmiVendor, VideoCapability})})},
        {"cta-with-vendor-blocks", withExtensions(baseBlock(), {ctaBlock({VideoData, HdmiVendor, AmdVendor, VideoCapability})})},
        {"displayid-2.0-type-vii-viii", withExtensions(baseBlock(), {displayIdBlock(0x20, {TypeSevenTiming, TypeEightVics})})},
        {"displayid-2.0-type-ix", withExtensions(baseBlock(), {displayIdBlock(0x20, {TypeNineFormulas})})},
        {"displayid-1.3-dmt-codes", withExtensions(baseBlock(), {displayIdBlock(0x13, {TypeFourDmts, DmtBitmap})})},
        {"edid-1.3-bare-limits", withRangeLimits(3, 0x01, 50, 75, 30, 80, 17)},
        {"edid-1.4-all-zero-limits", withRangeLimits(4, 0x00, 0, 0, 0, 0, 0)},
        {"edid-1.3-cvt-limits", withRangeLimits(3, 0x04, 56, 76, 31, 81, 20)},
    };
}

}  // namespace cv1::edid::made_up
