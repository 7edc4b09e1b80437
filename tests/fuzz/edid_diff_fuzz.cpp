// Any two EDIDs, raw or hex text, compared as `cv1 edid diff` compares them:
// the first two bytes say how long A is, the rest is A and then B. A report
// differs from itself nowhere; A against B names the same fields as B against
// A, with the values swapped (in
// whatever order), and only fields whose values differ; EDIDs of
// the same bytes are the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "edid/edid_input_bytes.h"
#include "edid/report/edid_diff.h"
#include "edid/report/edid_report.h"
#include "fuzz_check.h"

namespace {

std::optional<cv1::edid::EdidReport> reportOf(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& bytes) {
    if (input.size() > cv1::edid::EdidInputMaxBytes) return std::nullopt;
    bytes = cv1::edid::EdidBytesFromInput(input);
    try {
        return cv1::edid::BuildEdidReport(bytes);
    } catch (const cv1::edid::NotAnEdid&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    const std::size_t aLength = std::min<std::size_t>(static_cast<std::size_t>(data[0] << 8 | data[1]), rest.size());
    std::vector<std::uint8_t> aBytes;
    std::vector<std::uint8_t> bBytes;
    const std::optional<cv1::edid::EdidReport> a = reportOf(rest.first(aLength), aBytes);
    const std::optional<cv1::edid::EdidReport> b = reportOf(rest.subspan(aLength), bBytes);
    if (!a || !b) return 0;

    for (const bool serial : {false, true}) {
        const cv1::edid::EdidDiffOptions options{serial};
        FUZZ_CHECK(cv1::edid::DiffEdidReports(*a, *a, options).empty());
        const std::vector<cv1::edid::EdidDifference> ab = cv1::edid::DiffEdidReports(*a, *b, options);
        const std::vector<cv1::edid::EdidDifference> ba = cv1::edid::DiffEdidReports(*b, *a, options);
        std::vector<std::tuple<std::string, std::string, std::string>> forth;
        std::vector<std::tuple<std::string, std::string, std::string>> back;
        for (const cv1::edid::EdidDifference& d : ab) {
            FUZZ_CHECK(!d.path.empty());
            FUZZ_CHECK(d.a != d.b);
            forth.emplace_back(d.path, d.a, d.b);
        }
        for (const cv1::edid::EdidDifference& d : ba) back.emplace_back(d.path, d.b, d.a);
        std::sort(forth.begin(), forth.end());
        std::sort(back.begin(), back.end());
        FUZZ_CHECK(forth == back);
        if (aBytes == bBytes) FUZZ_CHECK(ab.empty());
    }
    return 0;
}
