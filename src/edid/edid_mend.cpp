#include "edid/edid_mend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include "edid/edid_checksums.h"
#include "edid/edid_image.h"
#include "edid/report/edid_integrity.h"

namespace cv1::edid {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 10> SrgbChromaticity = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
constexpr std::uint8_t HdmiOui[] = {0x03, 0x0C, 0x00};
// The data block that carries CTA-861 data inside DisplayID, which
// libdisplay-info does not read.
constexpr std::uint8_t DisplayIdCtaTag = 0x81;
constexpr std::uint8_t DisplayIdTypeITag = 0x03;
constexpr std::uint8_t RepeaterProduct = 0x05;

std::size_t blockCount(const Bytes& b) { return b.size() / EdidBlockSize; }

// Where a CTA-861 block's data blocks lie, with their tags.
struct CtaBlock {
    std::size_t start = 0;  // the block's first byte in the image
    struct Data {
        std::size_t at;
        int tag, length;
    };
    std::vector<Data> data;
    std::size_t dataEnd() const { return data.empty() ? start + 4 : data.back().at + 1 + data.back().length; }
};

std::vector<CtaBlock> ctaBlocks(const Bytes& b) {
    std::vector<CtaBlock> result;
    for (std::size_t n = 1; n < blockCount(b); ++n) {
        const std::size_t s = n * EdidBlockSize;
        if (b[s] != CtaExtensionTag || b[s + 1] < 3) continue;
        CtaBlock cta;
        cta.start = s;
        const std::size_t end = std::min<std::size_t>(b[s + 2] < 4 ? 4 : b[s + 2], 127);
        for (std::size_t at = 4; at < end;) {
            const int tag = b[s + at] >> 5, length = b[s + at] & 0x1F;
            if (at + 1 + length > end) break;
            cta.data.push_back({s + at, tag, length});
            at += 1 + length;
        }
        result.push_back(cta);
    }
    return result;
}

bool hasHdmiData(const Bytes& b) {
    for (const CtaBlock& cta : ctaBlocks(b)) {
        for (const auto& d : cta.data) {
            if (d.tag == 3 && d.length >= 5 && std::equal(std::begin(HdmiOui), std::end(HdmiOui), b.begin() + d.at + 1)) return true;
        }
    }
    return false;
}

// Within [at, end): `count` zero bytes put in at `at`, the last `count`
// bytes (which the caller has found zero) pushed out.
void insertBytes(Bytes& b, std::size_t at, std::size_t count, std::size_t end) {
    std::copy_backward(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(end - count),
                       b.begin() + static_cast<long>(end));
    std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + count), 0);
}

// Within [at, end): `count` bytes at `at` taken out, zeros coming in at the end.
void removeBytes(Bytes& b, std::size_t at, std::size_t count, std::size_t end) {
    std::copy(b.begin() + static_cast<long>(at + count), b.begin() + static_cast<long>(end), b.begin() + static_cast<long>(at));
    std::fill(b.begin() + static_cast<long>(end - count), b.begin() + static_cast<long>(end), 0);
}

bool zeros(const Bytes& b, std::size_t from, std::size_t end) {
    return std::all_of(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(end), [](std::uint8_t v) { return v == 0; });
}

bool isDetailedTiming(const Bytes& b, std::size_t at) { return b[at] != 0 || b[at + 1] != 0; }

// The mends, each applied only where its fault is there.
using Mend = std::function<void(Bytes&)>;

struct Rule {
    const char* what;
    Mend mend;
};

void mendVideoInput(Bytes& b) {
    if (!(b[EdidByte::VideoInput] & 0x80)) return;
    if (b[EdidByte::Revision] >= 4 && hasHdmiData(b)) {
        // HDMI's rules want EDID 1.3, whose digital input byte has no
        // depth or interface fields.
        b[EdidByte::Revision] = 3;
        b[EdidByte::VideoInput] = 0x80;
        // Week FF (the year is a model year) is EDID 1.4's alone.
        if (b[16] == 0xFF) b[16] = 0x00;
        return;
    }
    if (b[EdidByte::Revision] < 4) return;
    std::uint8_t depth = (b[EdidByte::VideoInput] >> 4) & 0x07;
    std::uint8_t interfaceCode = b[EdidByte::VideoInput] & 0x0F;
    if (depth == 7) depth = 0;
    if (interfaceCode > 5) interfaceCode = 0;
    b[EdidByte::VideoInput] = static_cast<std::uint8_t>(0x80 | (depth << 4) | interfaceCode);
}

void mendSrgb(Bytes& b) {
    if ((b[EdidByte::Features] & 0x04) && !std::equal(SrgbChromaticity.begin(), SrgbChromaticity.end(), b.begin() + 25)) {
        b[EdidByte::Features] &= static_cast<std::uint8_t>(~0x04);
    }
}

// The screen size of the base block follows the first detailed timing's
// image, which is the size the operator set.
void mendScreenSize(Bytes& b) {
    if (!isDetailedTiming(b, EdidByte::FirstDescriptor) || (b[21] == 0 && b[22] == 0)) return;
    const int w = b[EdidByte::FirstDescriptor + 12] | ((b[EdidByte::FirstDescriptor + 14] & 0xF0) << 4);
    const int h = b[EdidByte::FirstDescriptor + 13] | ((b[EdidByte::FirstDescriptor + 14] & 0x0F) << 8);
    if (w == 0 || h == 0 || w > 2550 || h > 2550) return;
    const int wCm = (w + 9) / 10, hCm = (h + 9) / 10;
    // Larger than the screen beyond its rounding to centimetres, or smaller
    // by more than a tenth: the two sizes disagree.
    const int screenW = b[21] * 10, screenH = b[22] * 10;
    if (w > screenW + 9 || h > screenH + 9 || w * 10 < screenW * 9 || h * 10 < screenH * 9) {
        b[21] = static_cast<std::uint8_t>(wCm);
        b[22] = static_cast<std::uint8_t>(hCm);
    }
}

// Range limits that name the GTF formula on a display without continuous
// frequencies: EDID 1.4 says "range limits only".
void mendRangeFormula(Bytes& b) {
    if (b[EdidByte::Revision] < 4 || (b[EdidByte::Features] & 0x01)) return;
    for (std::size_t at = EdidByte::FirstDescriptor; at < 126; at += EdidDescriptorSize) {
        if (isDetailedTiming(b, at) || b[at + 3] != 0xFD) continue;
        if (b[at + 10] == 0x00 || b[at + 10] == 0x02) b[at + 10] = 0x01;
    }
}

// Range limits that leave out some of the EDID's own timings are widened to
// take them in, as far as the descriptor's bytes go. EDID 1.4 only warns of
// them.
void mendRangeSpan(Bytes& b) {
    if (b[EdidByte::Revision] >= 4) return;
    double minV = 1e9, maxV = 0, minH = 1e9, maxH = 0, maxClock = 0;
    for (const EdidTiming& t : BuildEdidReport(b).timings) {
        if (!t.hasBlanking() || t.pixelClockMHz <= 0 || t.ycbcr420Only) continue;
        minV = std::min(minV, t.refreshHz());
        maxV = std::max(maxV, t.refreshHz());
        minH = std::min(minH, t.lineRateKHz());
        maxH = std::max(maxH, t.lineRateKHz());
        maxClock = std::max(maxClock, t.pixelClockMHz);
    }
    if (maxV == 0) return;
    // Beyond a whole unit: a limit a rounding away is the limit.
    const auto widen = [](std::uint8_t& low, std::uint8_t& high, double least, double most) {
        if (low > least + 1) low = static_cast<std::uint8_t>(std::max(1.0, std::floor(least)));
        if (high + 1 < most && most <= 255) high = static_cast<std::uint8_t>(std::ceil(most));
    };
    for (std::size_t at = EdidByte::FirstDescriptor; at < 126; at += EdidDescriptorSize) {
        // Limits given with offsets above 255 are left as they are.
        if (isDetailedTiming(b, at) || b[at + 3] != 0xFD || (b[at + 4] & 0x0F) != 0) continue;
        widen(b[at + 5], b[at + 6], minV, maxV);
        widen(b[at + 7], b[at + 8], minH, maxH);
        if (b[at + 9] != 0 && b[at + 9] * 10 + 10 < maxClock && maxClock <= 2550) {
            b[at + 9] = static_cast<std::uint8_t>(std::ceil(maxClock / 10));
        }
    }
}

// A text descriptor with nothing in it, or a descriptor of zeros, becomes a
// dummy descriptor.
void mendEmptyTexts(Bytes& b) {
    for (std::size_t at = EdidByte::FirstDescriptor; at < 126; at += EdidDescriptorSize) {
        if (zeros(b, at, at + EdidDescriptorSize)) {
            b[at + 3] = 0x10;
            continue;
        }
        if (isDetailedTiming(b, at) || (b[at + 3] != 0xFF && b[at + 3] != 0xFE)) continue;
        const bool empty = b[at + 5] == 0x0A || std::all_of(b.begin() + static_cast<long>(at + 5),
                                                            b.begin() + static_cast<long>(at + 18),
                                                            [](std::uint8_t v) { return v == 0x20 || v == 0; });
        if (!empty) continue;
        std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 18), 0);
        b[at + 3] = 0x10;
    }
}

// An unused standard timing slot holds 01 01; 00 00 and 01 00 are no codes.
void mendUnusedStandardTimings(Bytes& b) {
    for (std::size_t at = 38; at < 54; at += 2) {
        if (b[at] <= 0x01 && !(b[at] == 0x01 && b[at + 1] == 0x01)) {
            b[at] = 0x01;
            b[at + 1] = 0x01;
        }
    }
}

// Detailed timings come before the display descriptors, the preferred one
// first: the descriptors keep their order among their own kind.
void mendDescriptorOrder(Bytes& b) {
    std::vector<std::array<std::uint8_t, EdidDescriptorSize>> timings, displays;
    for (std::size_t at = EdidByte::FirstDescriptor; at < 126; at += EdidDescriptorSize) {
        std::array<std::uint8_t, EdidDescriptorSize> d{};
        std::copy_n(b.begin() + static_cast<long>(at), EdidDescriptorSize, d.begin());
        (isDetailedTiming(b, at) ? timings : displays).push_back(d);
    }
    if (timings.empty()) return;
    std::size_t at = EdidByte::FirstDescriptor;
    for (const auto* kind : {&timings, &displays}) {
        for (const auto& d : *kind) {
            std::copy(d.begin(), d.end(), b.begin() + static_cast<long>(at));
            at += EdidDescriptorSize;
        }
    }
}

// The range limits' padding, and the byte EDID 1.3 has for "range limits
// only" (it knows only the default GTF byte).
void mendRangePadding(Bytes& b) {
    for (std::size_t at = EdidByte::FirstDescriptor; at < 126; at += EdidDescriptorSize) {
        if (isDetailedTiming(b, at) || b[at + 3] != 0xFD) continue;
        if (b[EdidByte::Revision] < 4 && b[at + 10] == 0x01) b[at + 10] = 0x00;
        if (b[at + 10] != 0x00 && b[at + 10] != 0x01) continue;
        b[at + 11] = 0x0A;
        std::fill(b.begin() + static_cast<long>(at + 12), b.begin() + static_cast<long>(at + 18), 0x20);
    }
}

// What a CTA-861 block's video capability data block says, its header
// agrees with: IT formats always underscanned, the RGB range selectable;
// the colorimetry block's reserved metadata bits clear; nothing after the
// detailed timings.
void mendCtaDetails(Bytes& b) {
    for (const CtaBlock& cta : ctaBlocks(b)) {
        for (const auto& d : cta.data) {
            if (d.tag != 7 || d.length < 2) continue;
            const std::size_t payload = d.at + 2;
            if (b[d.at + 1] == 0x00) {
                if (((b[payload] >> 2) & 0x03) == 0x02) b[cta.start + 3] |= 0x80;
                b[payload] |= 0x40;
            } else if (b[d.at + 1] == 0x05 && d.length >= 3) {
                b[payload + 1] &= 0xF0;
            }
        }
        std::size_t at = b[cta.start + 2];
        if (at < 4 || at > 127) continue;
        while (at + EdidDescriptorSize <= 127 && isDetailedTiming(b, cta.start + at)) at += EdidDescriptorSize;
        std::fill(b.begin() + static_cast<long>(cta.start + at), b.begin() + static_cast<long>(cta.start + 127), 0);
    }
}

void mendCta640x480(Bytes& b) {
    if (!ctaBlocks(b).empty()) b[35] |= 0x20;
}

void mendBasicAudio(Bytes& b) {
    for (const CtaBlock& cta : ctaBlocks(b)) {
        const bool audio = std::any_of(cta.data.begin(), cta.data.end(), [](const auto& d) { return d.tag == 1; });
        if (audio) b[cta.start + 3] |= 0x40;
    }
}

// A video capability data block that lets the source choose the RGB range
// and shows IT and CE formats underscanned, where the block has room.
void mendVideoCapability(Bytes& b) {
    for (const CtaBlock& cta : ctaBlocks(b)) {
        const bool has = std::any_of(cta.data.begin(), cta.data.end(), [&](const auto& d) {
            return d.tag == 7 && d.length >= 1 && b[d.at + 1] == 0x00;
        });
        if (has) continue;
        const std::size_t s = cta.start;
        const std::size_t at = cta.dataEnd();
        if (!zeros(b, s + 124, s + 127) || at + 3 > s + 127) continue;
        insertBytes(b, at, 3, s + 127);
        b[at] = 0xE2;
        b[at + 1] = 0x00;
        // YCbCr's range is selectable too where the block offers YCbCr; IT
        // and CE formats are scanned as the block's header says.
        const std::uint8_t scan = (b[s + 3] & 0x80) ? 0x0A : 0x05;
        b[at + 2] = static_cast<std::uint8_t>(((b[s + 3] & 0x30) ? 0xC0 : 0x40) | scan);
        if (b[s + 2] >= 4) b[s + 2] = static_cast<std::uint8_t>(b[s + 2] + 3);
        else b[s + 2] = static_cast<std::uint8_t>(at + 3 - s);
    }
}

struct DisplayIdData {
    std::size_t at;
    std::uint8_t tag;
    std::size_t length;  // payload bytes
};

// The data blocks of a DisplayID extension section, up to its padding.
std::vector<DisplayIdData> displayIdData(const Bytes& b, std::size_t s) {
    std::vector<DisplayIdData> result;
    const std::size_t end = s + 5 + std::min<std::size_t>(b[s + 2], 121);
    for (std::size_t at = s + 5; at + 3 <= end;) {
        if (b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0) break;
        const std::size_t length = b[at + 2];
        if (at + 3 + length > end) break;
        result.push_back({at, b[at], length});
        at += 3 + length;
    }
    return result;
}

void mendDisplayId(Bytes& b) {
    for (std::size_t n = 1; n < blockCount(b); ++n) {
        const std::size_t s = n * EdidBlockSize;
        // DisplayID 2.0 has blocks of its own this does not know.
        if (b[s] != DisplayIdExtensionTag || b[s + 1] >= 0x20) continue;
        const std::size_t end = s + 5 + std::min<std::size_t>(b[s + 2], 121);
        // CTA-861 data inside DisplayID cannot be read by every parser; it goes.
        for (const DisplayIdData& d : displayIdData(b, s)) {
            if (d.tag != DisplayIdCtaTag) continue;
            removeBytes(b, d.at, 3 + d.length, end);
            break;
        }
        for (const DisplayIdData& d : displayIdData(b, s)) {
            // Type I timings carry no flags in their header.
            if (d.tag == DisplayIdTypeITag) b[d.at + 1] &= 0x07;
        }
        if (n == 1 || b[s - EdidBlockSize] != DisplayIdExtensionTag) {
            // The first DisplayID section names what the product is: the
            // converter repeats a picture.
            if (b[s + 3] == 0) b[s + 3] = RepeaterProduct;
            const auto data = displayIdData(b, s);
            const bool hasProduct = !data.empty() && data.front().tag == 0x00;
            const std::size_t used = data.empty() ? s + 5 : data.back().at + 3 + data.back().length;
            constexpr std::uint8_t product[] = {0x00, 0x00, 0x0C, 'Q', 'Z', 'R', 0x12, 0x12, 0, 0, 0, 0, 8, 18, 0};
            if (!hasProduct && used + sizeof product <= end) {
                insertBytes(b, s + 5, sizeof product, end);
                std::copy(std::begin(product), std::end(product), b.begin() + static_cast<long>(s + 5));
            }
        }
    }
}

void fixAllChecksums(Bytes& b) {
    for (std::size_t n = 0; n < blockCount(b); ++n) {
        std::uint8_t* block = b.data() + n * EdidBlockSize;
        if (n > 0 && block[0] == DisplayIdExtensionTag) {
            const std::size_t sum = 5 + std::min<std::size_t>(block[2], 121);
            block[sum] = static_cast<std::uint8_t>(0x100 - EdidByteSum(std::span<const std::uint8_t>(block + 1, sum - 1)));
        }
        block[127] = static_cast<std::uint8_t>(0x100 - EdidByteSum(std::span<const std::uint8_t>(block, 127)));
    }
}

std::vector<ByteChange> differences(const Bytes& before, const Bytes& after) {
    std::vector<ByteChange> changes;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::uint8_t old = i < before.size() ? before[i] : 0;
        if (old != after[i]) changes.push_back({i, old, after[i]});
    }
    return changes;
}

std::vector<EdidFinding> failuresOf(const Bytes& b) {
    std::vector<EdidFinding> failures;
    for (const EdidFinding& f : BuildEdidReport(b).findings) {
        if (f.level == FindingLevel::Failure) failures.push_back(f);
    }
    return failures;
}

}  // namespace

std::size_t MendedEdid::changedBytes() const {
    std::size_t n = 0;
    for (const MendStep& s : steps) n += s.bytes.size();
    return n;
}

std::string ByteChangeText(const ByteChange& c) {
    char text[80];
    std::snprintf(text, sizeof text, "byte %zu (block %zu, offset %zu): %02X -> %02X", c.offset, c.offset / EdidBlockSize,
                  c.offset % EdidBlockSize, c.before, c.after);
    return text;
}

std::string MendSummary(const MendedEdid& mended) {
    if (!mended.sound()) {
        std::string text = "The EDID could not be mended. What is left:";
        for (const EdidFinding& f : mended.remaining) text += "\n- " + f.text;
        return text;
    }
    if (mended.steps.empty()) return "The EDID passes its check; nothing to mend.";
    std::string text = std::to_string(mended.changedBytes()) + " bytes changed; the EDID now passes its check:";
    for (const MendStep& step : mended.steps) {
        text += "\n- " + step.what + ":";
        for (std::size_t i = 0; i < step.bytes.size(); ++i) {
            char change[32];
            std::snprintf(change, sizeof change, "%s byte %zu: %02X -> %02X", i == 0 ? "" : ",", step.bytes[i].offset,
                          step.bytes[i].before, step.bytes[i].after);
            text += change;
        }
    }
    return text;
}

MendedEdid MendEdid(std::span<const std::uint8_t> edid) {
    const Bytes original(edid.begin(), edid.end());
    MendedEdid result;
    // Whole blocks, header, extension count and checksums as a source reads
    // them; a sound EDID is left as it is.
    // Every mend looks for its own fault, one that either check fails, so a
    // sound EDID comes out as it went in.
    Bytes work = CheckEdidIntegrity(edid).decodable;
    if (work.size() < EdidBlockSize) {
        result.bytes = original;
        result.remaining = failuresOf(original);
        return result;
    }
    if (const auto repaired = differences(original, work); !repaired.empty() || work.size() != original.size()) {
        std::string what = "header, extension count and checksums as the blocks need them";
        if (work.size() < original.size()) {
            what += "; the " + std::to_string(original.size() - work.size()) + " bytes beyond the announced blocks left out";
        }
        result.steps.push_back({what, repaired});
    }

    const Rule rules[] = {
        {"video input: a depth and interface EDID 1.4 has codes for, or EDID 1.3 where HDMI data asks for it",
         mendVideoInput},
        {"sRGB no longer claimed: the chromaticities are not sRGB's", mendSrgb},
        {"screen size from the first detailed timing's image size", mendScreenSize},
        {"range limits without the GTF formula, as the display has no continuous frequencies", mendRangeFormula},
        {"range limits widened to take in the EDID's own timings", mendRangeSpan},
        {"range limits padded as the descriptor wants, in the form the EDID version knows", mendRangePadding},
        {"unused standard timing slots as 01 01", mendUnusedStandardTimings},
        {"the detailed timings before the display descriptors, the preferred one first", mendDescriptorOrder},
        {"an empty serial or data text, or a descriptor of zeros, made a dummy descriptor", mendEmptyTexts},
        {"640x480 at 60 Hz, which CTA-861 requires, among the established timings", mendCta640x480},
        {"basic audio flagged, as the CTA-861 block lists audio", mendBasicAudio},
        {"a video capability data block (RGB range selectable, formats scanned as the block's header says)",
         mendVideoCapability},
        {"CTA-861: header and video capability agree, reserved colorimetry bits clear, no bytes after the "
         "detailed timings",
         mendCtaDetails},
        {"DisplayID: product type, product identification, Type I header, CTA-861 data left out", mendDisplayId},
    };
    for (const Rule& rule : rules) {
        const Bytes before = work;
        rule.mend(work);
        if (auto changes = differences(before, work); !changes.empty()) result.steps.push_back({rule.what, std::move(changes)});
    }
    if (!result.steps.empty()) {
        const Bytes before = work;
        fixAllChecksums(work);
        if (auto changes = differences(before, work); !changes.empty()) {
            result.steps.push_back({"checksums of the changed blocks", std::move(changes)});
        }
    }
    result.bytes = result.steps.empty() ? original : work;
    result.remaining = failuresOf(result.bytes);
    return result;
}

}  // namespace cv1::edid
