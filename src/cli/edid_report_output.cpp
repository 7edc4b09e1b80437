#include "cli/edid_report_output.h"

#include <iostream>

#include "edid/report/edid_report_text.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

using namespace cv1::edid;

const char* kindKey(TimingKind kind) {
    switch (kind) {
    case TimingKind::Established: return "established";
    case TimingKind::Standard: return "standard";
    case TimingKind::Detailed: return "detailed";
    case TimingKind::Vic: return "vic";
    case TimingKind::DisplayId: return "displayid";
    }
    return "";
}

const char* levelText(FindingLevel level) { return level == FindingLevel::Failure ? "failure" : "warning"; }

}  // namespace

void printEdidFindings(std::ostream& out, const EdidReport& report, bool failuresOnly) {
    for (const EdidFinding& f : report.findings) {
        if (failuresOnly && f.level != FindingLevel::Failure) continue;
        out << "  " << FindingText(f) << '\n';
    }
}

void printEdidReport(std::ostream& out, const EdidReport& report) {
    for (const ReportLine& line : EdidReportLines(report)) {
        switch (line.kind) {
        case ReportLineKind::Heading: out << line.text << '\n'; break;
        case ReportLineKind::Detail: out << "      " << line.text << '\n'; break;
        case ReportLineKind::Verdict: out << "Verdict: " << line.text << '\n'; break;
        case ReportLineKind::NotDecoded: out << line.text << '\n'; break;
        default: out << "  " << line.text << '\n'; break;
        }
    }
}

nlohmann::json edidReportJson(const EdidReport& report, const std::string& source) {
    nlohmann::json blocks = nlohmann::json::array();
    for (const EdidBlockInfo& b : report.blocks) {
        blocks.push_back({{"index", b.index}, {"tag", b.tag}, {"name", b.name}, {"checksum_good", b.checksumGood}});
    }
    nlohmann::json sections = nlohmann::json::array();
    for (const EdidSection& s : report.sections) {
        nlohmann::json fields = nlohmann::json::array();
        for (const EdidField& f : s.fields) fields.push_back({{"name", f.name}, {"value", f.value}});
        sections.push_back({{"title", s.title}, {"block", s.block}, {"fields", fields}});
    }
    nlohmann::json timings = nlohmann::json::array();
    for (const EdidTiming& t : report.timings) {
        timings.push_back({{"kind", kindKey(t.kind)},
                           {"block", t.block},
                           {"label", t.label},
                           {"line", TimingLine(t)},
                           {"h_active", t.hActive},
                           {"v_active", t.vActive},
                           {"interlaced", t.interlaced},
                           {"refresh_hz", t.refreshHz()},
                           {"aspect", t.aspect()},
                           {"line_rate_khz", t.lineRateKHz()},
                           {"pixel_clock_mhz", t.pixelClockMHz},
                           {"h_front", t.hFront},
                           {"h_sync", t.hSync},
                           {"h_back", t.hBack},
                           {"v_front", t.vFront},
                           {"v_sync", t.vSync},
                           {"v_back", t.vBack},
                           {"h_border", t.hBorder},
                           {"v_border", t.vBorder},
                           {"h_polarity", std::string(1, t.hPolarity)},
                           {"v_polarity", std::string(1, t.vPolarity)},
                           {"native", t.native},
                           {"ycbcr420_only", t.ycbcr420Only},
                           {"image_mm", {t.imageWidthMm, t.imageHeightMm}}});
    }
    nlohmann::json findings = nlohmann::json::array();
    for (const EdidFinding& f : report.findings) {
        findings.push_back({{"level", levelText(f.level)},
                            {"block", f.block == WholeEdid ? nlohmann::json(nullptr) : nlohmann::json(f.block)},
                            {"text", f.text}});
    }
    return {{"source", source},
            {"bytes", report.byteCount},
            {"blocks", blocks},
            {"sections", sections},
            {"timings", timings},
            {"findings", findings},
            {"not_decoded", report.notDecoded},
            {"failures", report.count(FindingLevel::Failure)},
            {"warnings", report.count(FindingLevel::Warning)},
            {"verdict", EdidVerdict(report)}};
}

void checkEdidBeforeWrite(std::span<const std::uint8_t> bytes, bool strict) {
    EdidReport report;
    try {
        report = BuildEdidReport(bytes);
    } catch (const NotAnEdid& error) {
        if (strict) throw InputError(std::string(error.what()) + " --strict refuses to write it.");
        std::cerr << "cv1: warning: " << error.what() << '\n';
        return;
    }
    if (!report.hasFailures()) return;
    std::cerr << "cv1: the EDID has " << report.count(FindingLevel::Failure) << " failure"
              << (report.count(FindingLevel::Failure) == 1 ? "" : "s") << " (cv1 edid info shows the whole report):\n";
    printEdidFindings(std::cerr, report, true);
    if (strict) throw InputError("--strict refuses to write an EDID with failures; correct them or leave out --strict");
}

}  // namespace cv1::cli
