/*
 * Compares two EDIDs in two independent ways, both giving a list of path, left value and right
 * value. The report comparison flattens each report into path and value pairs and matches them by
 * path. The byte comparison goes block by block and joins neighbouring differing bytes into runs.
 * Both leave out what tells two units of one model apart unless asked: the first by a list of
 * paths, the second by a mask of byte positions, so a change to one usually calls for a change to
 * the other.
 */
#include "edid/report/edid_diff.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "edid/edid_image.h"

namespace cv1::edid {

namespace {

// These must equal the paths FlattenEdidReport builds from section title, slash and field name. If
// a title or field is renamed elsewhere, this list has to follow, or the serial shows up as a
// difference.
bool isSerialPath(const std::string& path) {
    return path == "Vendor & product/Serial number" || path == "Vendor & product/Serial text" ||
           path == "Vendor & product/Manufacture week";
}

// WeekEnd is exclusive: bytes 0x0C-0x0F are the serial number and 0x10 is the week, while the year
// at 0x11 still counts as a difference.
constexpr std::size_t SerialStart = 0x0C, WeekEnd = 0x11;
constexpr std::uint8_t SerialTextTag = 0xFF;

std::string hexRun(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

std::string offsets(std::size_t from, std::size_t to) {
    char text[24];
    // The end is exclusive but the text names the last byte: 0x25 and 0x28 give "0x25-0x27", while
    // 0x25 and 0x26 give "0x25".
    if (to - from == 1) {
        std::snprintf(text, sizeof text, "0x%02zX", from);
    } else {
        std::snprintf(text, sizeof text, "0x%02zX-0x%02zX", from, to - 1);
    }
    return text;
}

// Two zero bytes where a detailed timing has its pixel clock mark a display descriptor, whose tag
// is in byte 3. The size is not checked here, so base must be a whole base block.
bool serialTextAt(std::span<const std::uint8_t> base, std::size_t slot) {
    const std::size_t at = EdidByte::FirstDescriptor + slot * EdidDescriptorSize;
    return base[at] == 0 && base[at + 1] == 0 && base[at + 3] == SerialTextTag;
}

// The base block bytes that tell two units of one model apart.
std::vector<bool> serialBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    std::vector<bool> serial(EdidBlockSize, false);
    for (std::size_t i = SerialStart; i < WeekEnd; ++i) serial[i] = true;
    for (std::size_t slot = 0; slot < EdidDescriptorCount; ++slot) {
        // Both sides must hold serial text in the same slot. If one holds something else there,
        // the difference is more than a serial and stays visible. The five bytes before the text
        // are not masked.
        if (!serialTextAt(a, slot) || !serialTextAt(b, slot)) continue;
        const std::size_t at = EdidByte::FirstDescriptor + slot * EdidDescriptorSize;
        for (std::size_t i = at + 5; i < at + EdidDescriptorSize; ++i) serial[i] = true;
    }
    return serial;
}

}  // namespace

std::vector<EdidDifference> DiffEdidBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                          EdidDiffOptions options) {
    std::vector<EdidDifference> differences;
    // Rounded up so that a partial last block is compared too: 300 bytes give (300 + 127) / 128 =
    // 3 blocks.
    const std::size_t blocks = (std::max(a.size(), b.size()) + EdidBlockSize - 1) / EdidBlockSize;
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::size_t start = block * EdidBlockSize;
        const std::size_t endA = std::min(a.size(), start + EdidBlockSize);
        const std::size_t endB = std::min(b.size(), start + EdidBlockSize);
        const std::string name = "Bytes/Block " + std::to_string(block);
        // When one input ends before this block, its end lies below start, and the inner min keeps
        // the unsigned subtraction from wrapping. Blocks of unequal length are reported by size,
        // such as "128 bytes" against "(absent)". Past this test both parts have the same length,
        // above zero.
        if (endA - std::min(endA, start) != endB - std::min(endB, start)) {
            auto size = [&](std::size_t end) {
                return end > start ? std::to_string(end - start) + " bytes" : std::string(AbsentField);
            };
            differences.push_back({name, size(endA), size(endB)});
            continue;
        }
        const auto blockA = a.subspan(start, endA - start);
        const auto blockB = b.subspan(start, endB - start);
        std::vector<bool> differs(blockA.size());
        for (std::size_t i = 0; i < blockA.size(); ++i) differs[i] = blockA[i] != blockB[i];
        // The mask and the checksum position fit a full base block alone; a shorter one is
        // compared byte for byte, serial included.
        if (block == 0 && !options.includeSerial && blockA.size() == EdidBlockSize) {
            const std::vector<bool> serial = serialBytes(blockA, blockB);
            // Masked before the checksum is judged, so that a changed serial does not count as the
            // other change.
            for (std::size_t i = 0; i < differs.size(); ++i) differs[i] = differs[i] && !serial[i];
            // The checksum follows the serial: it counts only beside another change.
            const bool other = std::any_of(differs.begin(), differs.end() - 1, [](bool d) { return d; });
            differs.back() = differs.back() && other;
        }
        // The loop has no step of its own: i moves by one over equal bytes and jumps to the end of
        // a run once it is reported.
        for (std::size_t i = 0; i < differs.size();) {
            if (!differs[i]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < differs.size() && differs[end]) ++end;
            differences.push_back({name + " " + offsets(i, end), hexRun(blockA, i, end), hexRun(blockB, i, end)});
            i = end;
        }
    }
    return differences;
}

std::vector<EdidField> FlattenEdidReport(const EdidReport& report) {
    std::vector<EdidField> fields;
    std::map<std::string, int> seen;
    auto add = [&](std::string path, std::string value) {
        // A name that repeats (two video data blocks, two text strings) is
        // numbered so that each path is one field.
        const int n = ++seen[path];
        // The first keeps its plain path and the second gets " #2". The count is kept under the
        // plain path, so the third finds 2 there and becomes " #3".
        if (n > 1) path += " #" + std::to_string(n);
        fields.push_back({std::move(path), std::move(value)});
    };
    for (const EdidBlockInfo& block : report.blocks) {
        add("Blocks/Block " + std::to_string(block.index),
            block.name + (block.checksumGood ? ", checksum good" : ", checksum wrong"));
    }
    for (const EdidSection& section : report.sections) {
        const std::string title =
            section.block == 0 ? section.title : section.title + " (block " + std::to_string(section.block) + ")";
        for (const EdidField& field : section.fields) add(title + "/" + field.name, field.value);
    }
    for (const EdidTiming& timing : report.timings) {
        // A timing is a single value, so a change of clock, rate or porch shows as one difference
        // and not as several.
        std::string value = TimingLine(timing);
        if (timing.native) value += " native";
        if (timing.ycbcr420Only) value += " YCbCr 4:2:0 only";
        const std::string blanking = TimingBlankingText(timing);
        if (!blanking.empty()) value += "; " + blanking;
        add(std::string(TimingKindTitle(timing.kind)) + "/" + timing.label, value);
    }
    return fields;
}

std::vector<EdidDifference> DiffEdidReports(const EdidReport& a, const EdidReport& b, EdidDiffOptions options) {
    const std::vector<EdidField> left = FlattenEdidReport(a);
    const std::vector<EdidField> right = FlattenEdidReport(b);
    std::map<std::string, std::string> rightByPath;
    // This relies on the numbering of repeated names: two fields with the same path would leave
    // the later value alone in the map.
    for (const EdidField& f : right) rightByPath[f.name] = f.value;

    std::vector<EdidDifference> differences;
    auto wanted = [&](const std::string& path) { return options.includeSerial || !isSerialPath(path); };
    // The result follows the order of the left report, then come the fields found just in the
    // right one. A field that moved to another path appears twice, as absent on either side.
    for (const EdidField& f : left) {
        if (!wanted(f.name)) continue;
        const auto match = rightByPath.find(f.name);
        const std::string other = match == rightByPath.end() ? AbsentField : match->second;
        if (other != f.value) differences.push_back({f.name, f.value, other});
    }
    for (const EdidField& f : right) {
        if (!wanted(f.name)) continue;
        const bool inLeft = std::any_of(left.begin(), left.end(), [&](const EdidField& l) { return l.name == f.name; });
        if (!inLeft) differences.push_back({f.name, AbsentField, f.value});
    }
    return differences;
}

}  // namespace cv1::edid
