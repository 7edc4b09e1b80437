// Every CTA-861 video format the report knows, held against Debian's
// edid-decode: an EDID listing each VIC (1 to 127 and 193 to 219) once,
// decoded by both, must give the same timing for each, porch by porch, and
// the same refresh and line rates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "edid/report/edid_report.h"
#include "extension_blocks.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace {

using namespace cv1::edid;
using blocks::Bytes;

// Both decoders' results are brought to this one struct and keyed by VIC number, one map filled
// from the report's timings, the other by matching patterns against the text edid-decode prints.
// The test builds the EDID in memory, hands those bytes to the report and a file of them to the
// tool, then walks the tool's map and looks up each VIC in the report's. A mismatch prints both
// timings in one format, so they can be compared by eye.
struct VicTiming {
    int hActive = 0, vActive = 0;
    bool interlaced = false;
    double clockMHz = 0, refreshHz = 0, lineKHz = 0;
    int hFront = 0, hSync = 0, hBack = 0, vFront = 0, vSync = 0, vBack = 0;
    // The decoder pattern accepts only P or N, so a '?' left on that side means its porch line was
    // never matched.
    char hPolarity = '?', vPolarity = '?';
};

std::string describe(const VicTiming& t) {
    char text[200];
    std::snprintf(text, sizeof text, "%dx%d%s %.6f Hz %.3f kHz %.6f MHz H %d %d %d %c V %d %d %d %c", t.hActive,
                  t.vActive, t.interlaced ? "i" : "", t.refreshHz, t.lineKHz, t.clockMHz, t.hFront, t.hSync, t.hBack,
                  t.hPolarity, t.vFront, t.vSync, t.vBack, t.vPolarity);
    return text;
}

// edid-decode prints rates to six decimals and line rates to three.
bool same(const VicTiming& a, const VicTiming& b) {
    return a.hActive == b.hActive && a.vActive == b.vActive && a.interlaced == b.interlaced &&
           std::abs(a.clockMHz - b.clockMHz) < 1e-6 && std::abs(a.refreshHz - b.refreshHz) < 1e-5 &&
           std::abs(a.lineKHz - b.lineKHz) < 1e-3 && a.hFront == b.hFront && a.hSync == b.hSync && a.hBack == b.hBack &&
           a.vFront == b.vFront && a.vSync == b.vSync && a.vBack == b.vBack && a.hPolarity == b.hPolarity &&
           a.vPolarity == b.vPolarity;
}

Bytes everyVic() {
    Bytes vics;
    for (int vic = 1; vic <= 127; ++vic) vics.push_back(static_cast<std::uint8_t>(vic));
    // The numbers jump from 127 to 193 because a descriptor byte of 129 to 192 means VIC 1 to 64
    // marked native, not a VIC of its own.
    for (int vic = 193; vic <= 219; ++vic) vics.push_back(static_cast<std::uint8_t>(vic));
    // Three video data blocks of 31 VICs fill a CTA-861 block; the rest go
    // into a second one.
    std::vector<Bytes> first, second;
    // The 154 VICs split at i = 0, 31, 62, 93 and 124, the last part holding 30. The first three
    // take 4 + 3 * 32 = 100 bytes of their CTA block; a fourth would make 132, past the 127 at
    // which ctaBlock throws.
    for (std::size_t i = 0; i < vics.size(); i += 31) {
        const Bytes part(vics.begin() + static_cast<std::ptrdiff_t>(i),
                         vics.begin() + static_cast<std::ptrdiff_t>(std::min(i + 31, vics.size())));
        (i < 93 ? first : second).push_back(blocks::videoDataBlock(part));
    }
    // The count given to baseBlock must match the number of CTA blocks that follow it.
    return blocks::joined({blocks::baseBlock(2), blocks::ctaBlock(first), blocks::ctaBlock(second)});
}

std::map<int, VicTiming> reportVics(const EdidReport& report) {
    std::map<int, VicTiming> vics;
    for (const EdidTiming& t : report.timings) {
        if (t.kind != TimingKind::Vic) continue;
        // The number is read from the label's fifth character on, and stoi throws if none stands
        // there. The values are matched to the fields by position, so reordering the doubles or
        // ints in VicTiming would swap them without a compile error.
        vics[std::stoi(t.label.substr(4))] = {t.hActive,       t.vActive, t.interlaced, t.pixelClockMHz, t.refreshHz(),
                                              t.lineRateKHz(), t.hFront,  t.hSync,      t.hBack,         t.vFront,
                                              t.vSync,         t.vBack,   t.hPolarity,  t.vPolarity};
    }
    return vics;
}

// "VIC  39:  1920x1080i  50.000000 Hz  16:9  31.250 kHz  72.000000 MHz",
// then its horizontal and vertical lines (--long-timings).
std::map<int, VicTiming> decoderVics(const std::string& output) {
    // The \S+ skips the aspect ratio, which is not compared.
    static const std::regex head(
        R"(^\s+VIC\s+(\d+):\s+(\d+)x(\d+)(i?)\s+([\d.]+) Hz\s+\S+\s+([\d.]+) kHz\s+([\d.]+) MHz)");
    // Front and back porches may be negative, sync widths may not.
    static const std::regex porches(R"(^\s+([HV])front\s+(-?\d+) [HV]sync\s+(\d+) [HV]back\s+(-?\d+) [HV]pol ([PN]))");
    std::map<int, VicTiming> vics;
    std::stringstream lines(output);
    std::string line;
    std::smatch m;
    VicTiming* current = nullptr;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, head)) {
            // Map entries stay where they are when others are inserted, so this pointer remains
            // good for the porch lines that follow.
            current = &vics[std::stoi(m[1])];
            current->hActive = std::stoi(m[2]);
            current->vActive = std::stoi(m[3]);
            current->interlaced = m[4] == "i";
            current->refreshHz = std::stod(m[5]);
            current->lineKHz = std::stod(m[6]);
            current->clockMHz = std::stod(m[7]);
        } else if (current && std::regex_search(line, m, porches)) {
            // The horizontal line, then the vertical one; an interlaced
            // format's second vertical line, its other field, is left out.
            const bool horizontal = m[1] == "H";
            (horizontal ? current->hFront : current->vFront) = std::stoi(m[2]);
            (horizontal ? current->hSync : current->vSync) = std::stoi(m[3]);
            (horizontal ? current->hBack : current->vBack) = std::stoi(m[4]);
            (horizontal ? current->hPolarity : current->vPolarity) = m[5].str()[0];
            // With no current VIC, porch lines under a heading that is not a VIC's are ignored
            // too.
            if (!horizontal) current = nullptr;
        }
    }
    return vics;
}

TEST(VicTable, EveryVicIsTheTimingEdidDecodeGives) {
    if (cv1::test::runCommand("command -v edid-decode").exitCode != 0) {
        GTEST_SKIP() << "edid-decode is not installed (scripts/install-deps.sh installs it)";
    }
    const Bytes edid = everyVic();
    cv1::test::ScratchFolder folder;
    const auto path = folder / "every-vic.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // edid-decode reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(edid.data()), static_cast<std::streamsize>(edid.size()));

    const std::map<int, VicTiming> ours = reportVics(BuildEdidReport(edid));
    const std::map<int, VicTiming> theirs =
        decoderVics(cv1::test::runCommand("edid-decode --long-timings " + cv1::test::quoted(path.string())).out);
    // 127 + 27 = 154. Without this check, output that matched nothing would leave the loop below
    // with nothing to compare.
    ASSERT_EQ(theirs.size(), 154u) << "edid-decode did not list every VIC";
    for (const auto& [vic, timing] : theirs) {
        const auto found = ours.find(vic);
        if (found == ours.end()) {
            ADD_FAILURE() << "VIC " << vic << " is missing from the report";
            continue;
        }
        EXPECT_TRUE(same(found->second, timing)) << "VIC " << vic << ":\n  report      " << describe(found->second)
                                                 << "\n  edid-decode " << describe(timing);
    }
    // The loop finds VICs missing from the report; equal sizes also rule out extra ones in it.
    EXPECT_EQ(ours.size(), theirs.size());
}

}  // namespace
