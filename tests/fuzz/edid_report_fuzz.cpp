// Any bytes as an EDID for the report, whatever their form: a refusal says
// how many bytes there were; a report accounts for every byte, numbers its
// findings by blocks that exist, and compares equal to itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edid/edid_input_bytes.h"
#include "edid/report/edid_diff.h"
#include "edid/report/edid_report.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > cv1::edid::EdidInputMaxBytes) return 0;
    const std::vector<std::uint8_t> bytes = cv1::edid::EdidBytesFromInput(std::span(data, size));
    cv1::edid::EdidReport report;
    try {
        report = cv1::edid::BuildEdidReport(bytes);
    } catch (const cv1::edid::NotAnEdid& refused) {
        FUZZ_CHECK(std::string(refused.what()).find(std::to_string(bytes.size()) + " byte") != std::string::npos);
        return 0;
    }
    FUZZ_CHECK(report.byteCount == bytes.size());
    FUZZ_CHECK(!report.blocks.empty() && report.blocks.size() <= 256);
    bool failure = false;
    for (const cv1::edid::EdidFinding& finding : report.findings) {
        FUZZ_CHECK(!finding.text.empty());
        FUZZ_CHECK(finding.block >= cv1::edid::WholeEdid && finding.block < static_cast<int>(report.blocks.size()));
        failure = failure || finding.level == cv1::edid::FindingLevel::Failure;
    }
    FUZZ_CHECK(failure == report.hasFailures());
    for (const cv1::edid::EdidTiming& timing : report.timings) {
        FUZZ_CHECK(!cv1::edid::TimingLine(timing).empty());
        FUZZ_CHECK(timing.block >= 0 && timing.block < static_cast<int>(report.blocks.size()));
    }
    FUZZ_CHECK(!cv1::edid::EdidVerdict(report).empty());
    FUZZ_CHECK(cv1::edid::DiffEdidReports(report, report, {true}).empty());
    return 0;
}
