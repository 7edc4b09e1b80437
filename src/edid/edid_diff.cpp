/*
 * Compares two EDID reports by first flattening each into a list of path and value pairs, then
 * matching the pairs by path. Blocks, sections and timings all become such fields, so one
 * comparison of strings serves them all. Differences come out in the order of the first report,
 * followed by the fields only the second one has.
 */
#include "edid/edid_diff.h"

#include <algorithm>
#include <map>

namespace cv1::edid {

namespace {

// These are the paths FlattenEdidReport builds from section title and field name. Renaming either
// in the report would bring the field back into every comparison.
bool isSerialPath(const std::string& path) {
    return path == "Vendor & product/Serial number" || path == "Vendor & product/Serial text" ||
           path == "Vendor & product/Manufacture week";
}

}  // namespace

std::vector<EdidField> FlattenEdidReport(const EdidReport& report) {
    std::vector<EdidField> fields;
    std::map<std::string, int> seen;
    auto add = [&](std::string path, std::string value) {
        // A name that repeats (two video data blocks, two text strings) is
        // numbered so that each path is one field.
        const int n = ++seen[path];
        // The first keeps its plain name and the next becomes "name #2". Numbers follow report
        // order, so when the first of two is removed, the former second is compared with it.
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
        // Flags and blanking join the value, so two timings that differ only there still count as
        // different.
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
    for (const EdidField& f : right) rightByPath[f.name] = f.value;

    std::vector<EdidDifference> differences;
    auto wanted = [&](const std::string& path) { return options.includeSerial || !isSerialPath(path); };
    for (const EdidField& f : left) {
        if (!wanted(f.name)) continue;
        const auto match = rightByPath.find(f.name);
        const std::string other = match == rightByPath.end() ? AbsentField : match->second;
        if (other != f.value) differences.push_back({f.name, f.value, other});
    }
    // Fields present in both were compared above; this pass adds only the paths the first report
    // lacks.
    for (const EdidField& f : right) {
        if (!wanted(f.name)) continue;
        const bool inLeft = std::any_of(left.begin(), left.end(), [&](const EdidField& l) { return l.name == f.name; });
        if (!inLeft) differences.push_back({f.name, AbsentField, f.value});
    }
    return differences;
}

}  // namespace cv1::edid
