#pragma once

// The EDID report as lines of text, each with its kind, for a terminal to
// indent and a window to arrange and colour. The sections come in the order
// an operator reads them: blocks, the base block's parameters, the timings,
// the extensions, then the findings, what was not decoded and the verdict.

#include <string>
#include <vector>

#include "edid/report/edid_report.h"

namespace cv1::edid {

enum class ReportLineKind {
    Heading,  // a section's title
    Field,    // "Name: value"
    Timing,   // "DTD 1: 1920x1080 60.000 Hz ..."
    Detail,   // a timing's porches and sync
    Failure,  // a finding
    Warning,
    Empty,    // "none" under a heading with nothing in it
    NotDecoded,  // the closing line naming what the report does not decode
    Verdict,
};

struct ReportLine {
    ReportLineKind kind;
    std::string text;
};

std::vector<ReportLine> EdidReportLines(const EdidReport& report);

// "failure, block 1: ..." / "warning, whole EDID: ...".
std::string FindingText(const EdidFinding& finding);

}  // namespace cv1::edid
