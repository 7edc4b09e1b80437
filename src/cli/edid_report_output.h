#pragma once

// The EDID report on a terminal: readable sections, or JSON.
//
// The JSON shape, one object per input (one a line when several are given):
//   {"source": NAME, "bytes": N,
//    "blocks":   [{"index": 0, "tag": 0, "name": "Base EDID", "checksum_good": true}, ...],
//    "sections": [{"title": "Vendor & product", "block": 0,
//                  "fields": [{"name": "Manufacturer", "value": "ACR"}, ...]}, ...],
//    "timings":  [{"kind": "established"|"standard"|"detailed"|"vic"|"displayid", "block": 0,
//                  "label": "DTD 1", "line": "1920x1080 60.000 Hz 16:9 67.500 kHz 148.500 MHz",
//                  "h_active", "v_active", "interlaced", "refresh_hz", "aspect", "line_rate_khz",
//                  "pixel_clock_mhz", "h_front", "h_sync", "h_back", "v_front", "v_sync", "v_back",
//                  "h_border", "v_border" (each side),
//                  "h_polarity": "P"|"N"|"?", "v_polarity", "native", "ycbcr420_only",
//                  "image_mm": [W, H]}, ...],
//    "findings": [{"level": "failure"|"warning", "block": N or null, "text": "..."}, ...],
//    "not_decoded": ["block 1: Vendor-Specific Video Data Block (Dolby) at 0x2A", ...],
//    "failures": N, "warnings": N, "verdict": "..."}
// An input that is no EDID gives {"source": NAME, "bytes": N, "error": "..."}.
// Keys are only ever added, never renamed or removed.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>
#include <string>

#include "edid/report/edid_report.h"

namespace cv1::cli {

void printEdidReport(std::ostream& out, const edid::EdidReport& report);

nlohmann::json edidReportJson(const edid::EdidReport& report, const std::string& source);

// "failure, block 1: ..." one a line, for a finding list on its own.
void printEdidFindings(std::ostream& out, const edid::EdidReport& report, bool failuresOnly);

// Before an EDID goes into a converter: its failures on standard error; with
// `strict` an EDID with failures is refused (InputError). They do not stop a
// write otherwise: EDIDs with known faults are in use.
void checkEdidBeforeWrite(std::span<const std::uint8_t> bytes, bool strict);

}  // namespace cv1::cli
