/*
 * Flattens a finished EdidReport into a list of text lines, each tagged with a kind, without
 * touching EDID bytes or changing the report. EdidReportLines creates the one vector, and the
 * section and timing helpers append to it, so the order of the calls is the order of the output.
 * Block 0's sections go before the timings and the other blocks' sections after them, which is why
 * the sections are walked twice. Findings, undecoded parts and the verdict close the list.
 */
#include "edid/report/edid_report_text.h"

namespace cv1::edid {

namespace {

void addSection(std::vector<ReportLine>& lines, const EdidSection& section) {
    std::string title = section.title;
    if (section.block != 0) title += " (block " + std::to_string(section.block) + ")";
    lines.push_back({ReportLineKind::Heading, title});
    for (const EdidField& field : section.fields) lines.push_back({ReportLineKind::Field, field.name + ": " + field.value});
}

// The heading is held back until the first timing of this kind turns up, so a kind without timings
// leaves no empty heading behind.
void addTimings(std::vector<ReportLine>& lines, const EdidReport& report, TimingKind kind) {
    bool any = false;
    for (const EdidTiming& t : report.timings) {
        if (t.kind != kind) continue;
        if (!any) lines.push_back({ReportLineKind::Heading, TimingKindTitle(kind)});
        any = true;
        std::string text = t.label + ": " + TimingLine(t);
        // One known dimension is enough to print both, so the other may read 0 mm.
        if (t.imageWidthMm || t.imageHeightMm) {
            text += " (" + std::to_string(t.imageWidthMm) + " mm x " + std::to_string(t.imageHeightMm) + " mm)";
        }
        if (t.native) text += " native";
        if (t.ycbcr420Only) text += " YCbCr 4:2:0 only";
        if (t.block != 0) text += " [block " + std::to_string(t.block) + "]";
        lines.push_back({ReportLineKind::Timing, text});
        if (kind == TimingKind::Detailed || kind == TimingKind::DisplayId) {
            lines.push_back({ReportLineKind::Detail, TimingBlankingText(t)});
        }
    }
}

}  // namespace

// WholeEdid is -1 and has to be told apart before the number is printed, or the text would say
// "block -1". Block 0 is an ordinary block here and is named.
std::string FindingText(const EdidFinding& finding) {
    return std::string(finding.level == FindingLevel::Failure ? "failure" : "warning") + ", " +
           (finding.block == WholeEdid ? std::string("whole EDID") : "block " + std::to_string(finding.block)) +
           ": " + finding.text;
}

std::vector<ReportLine> EdidReportLines(const EdidReport& report) {
    std::vector<ReportLine> lines;
    lines.push_back({ReportLineKind::Heading, "Blocks (" + std::to_string(report.byteCount) + " bytes)"});
    for (const EdidBlockInfo& b : report.blocks) {
        // A block cut short has no checksum byte to be right or wrong.
        const std::size_t end = static_cast<std::size_t>(b.index + 1) * 128;
        // A block is whole once the input reaches its end. With 200 bytes, block 1 ends at 256, so
        // 200 + 128 - 256 = 72 of its bytes are there. The sum is unsigned and makes sense only
        // for a block that starts inside the input.
        const std::string state = report.byteCount >= end ? std::string(", checksum ") + (b.checksumGood ? "good" : "wrong")
                                                          : ", cut short after " + std::to_string(report.byteCount + 128 - end) +
                                                                " of its 128 bytes";
        lines.push_back({ReportLineKind::Field, "Block " + std::to_string(b.index) + ": " + b.name + state});
    }
    for (const EdidSection& s : report.sections) {
        if (s.block == 0) addSection(lines, s);
    }
    // This list sets the order of the timing groups. A kind missing from it would drop its timings
    // from the text without a word.
    for (TimingKind kind : {TimingKind::Established, TimingKind::Standard, TimingKind::Detailed, TimingKind::Vic,
                            TimingKind::DisplayId}) {
        addTimings(lines, report, kind);
    }
    for (const EdidSection& s : report.sections) {
        if (s.block != 0) addSection(lines, s);
    }
    lines.push_back({ReportLineKind::Heading, "Findings"});
    if (report.findings.empty()) lines.push_back({ReportLineKind::Empty, "none"});
    for (const EdidFinding& f : report.findings) {
        lines.push_back({f.level == FindingLevel::Failure ? ReportLineKind::Failure : ReportLineKind::Warning,
                         FindingText(f)});
    }
    // What the report leaves out, so that nothing is left out silently.
    if (!report.notDecoded.empty()) {
        std::string text = "Not decoded: ";
        for (std::size_t i = 0; i < report.notDecoded.size(); ++i) text += (i ? "; " : "") + report.notDecoded[i];
        lines.push_back({ReportLineKind::NotDecoded, text + "."});
    }
    lines.push_back({ReportLineKind::Verdict, EdidVerdict(report)});
    return lines;
}

}  // namespace cv1::edid
