// The EDID report held against Debian's edid-decode on real monitors' EDIDs:
// the same timings (VIC and HDMI VIC rates and DisplayID timings among them),
// range limits, HDMI, HDMI Forum and AMD vendor fields, name and serial, and
// the same findings for the consistency rules, but for the differences listed
// and explained below. Every pair of them that differs in a byte is told
// apart by the diff.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "edid/libdisplay_info.h"
#include "edid/report/edid_diff.h"
#include "edid/report/edid_report.h"
#include "edid_report_made_up.h"
#include "file_contents.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace {

using namespace cv1::edid;
namespace fs = std::filesystem;

// One consistency rule: how our finding reads and how edid-decode's does.
struct Rule {
    const char* name;
    const char* ours;
    const char* theirs;
};

const Rule Rules[] = {
    {"image size", "gives an image of", "mm vs display size"},
    {"no image size", "gives no image size", "image size is not set, but display size is"},
    {"range limits", "outside the range limits", "out of range of the Monitor Ranges"},
    {"missing name", "requires a monitor name", "Missing Display Product Name"},
    {"missing range limits", "range limits descriptor", "Missing Display Range Limits Descriptor"},
    {"missing VCDB", "no video capability data block", "Missing VCDB"},
    {"duplicate VIC", "is listed more than once", "Duplicate VIC"},
    {"first VIC", "is not the first VIC", "overriding the first detailed timings"},
};

// Where the two disagree on purpose: corpus file, what differs, and why.
struct KnownDifference {
    const char* file;
    const char* what;  // a rule name, or "detailed", "standard", "established", "vics"
    const char* why;
};

const KnownDifference KnownDifferences[] = {
    {"sony-snyd301-override", "detailed",
     "DTD 6 is analog composite sync, which has no polarity: the report says '?', edid-decode prints N."},
    {"elo-4600l-hdmi", "no image size",
     "The fourth descriptor of block 1 is garbage (32x0 pixels); edid-decode decodes it as a timing without an "
     "image size, libdisplay-info drops it, so the report has no such timing."},
    {"kds-vs555-vga", "image size",
     "DTD 1 gives an image of 4 x 3 mm, which libdisplay-info takes as no size: the report says the image size "
     "is missing, edid-decode that it does not match; both warn about the same descriptor."},
    {"kds-vs555-vga", "no image size", "The same descriptor as above."},
    {"samsung-qp82r-8k-hdmi4", "range limits",
     "VIC 118 (3840x2160 at 120 Hz) has a line rate of 270 kHz, above the 255 kHz of the range limits; "
     "edid-decode does not hold VICs against the limits here, the report does."},
    {"samsung-qp85a-8k-hdmi4", "range limits", "As samsung-qp82r-8k-hdmi4."},
    {"skyworth-50e780u-hdmi", "range limits",
     "The timings out of range are the HDMI VICs of the HDMI vendor-specific block (3840x2160 at 30, 25 and "
     "24 Hz), below the 49 Hz of the range limits; edid-decode does not hold HDMI VICs against the limits, the "
     "report does."},
    {"dell-e178wfp-vga", "range limits",
     "The CVT part of the range limits lowers the clock limit to 129 MHz; the established 1280x1024 at 75 Hz "
     "needs 135 MHz. edid-decode does not hold the established timings against the limits, the report does."},
};

// libdisplay-info 0.2.0's table of video formats has wrong vertical front
// porches for these VICs; the build we link mends it. Their rates are
// excused only while the linked library still has the fault.
const int FaultyVics[] = {8, 9, 12, 13, 23, 24, 27, 28, 39};

bool libraryVicTableFaulty() {
    const di_cta_video_format* vic8 = di_cta_video_format_from_vic(8);
    return vic8 && vic8->v_front > 100;
}

bool excusedVic(const std::string& item) {
    if (!libraryVicTableFaulty()) return false;
    return std::any_of(std::begin(FaultyVics), std::end(FaultyVics),
                       [&](int vic) { return item.rfind("VIC " + std::to_string(vic) + " ", 0) == 0; });
}

bool known(const std::string& file, const std::string& what) {
    return std::any_of(std::begin(KnownDifferences), std::end(KnownDifferences),
                       [&](const KnownDifference& k) { return file == k.file && what == k.what; });
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// What both decoders say about one EDID, in words both can be brought to.
struct View {
    std::vector<std::string> detailed;
    std::multiset<std::string> established;
    std::multiset<std::string> standard;
    std::vector<std::string> vics;
    std::multiset<std::string> vicRates;   // "VIC 16 1920x1080 60.000", "HDMI VIC 1 3840x2160 30.000"
    std::multiset<std::string> displayId;  // "3840x2160 119.910"
    std::string range;                     // "GTF 58-62 Hz, 30-136 kHz, 600 MHz"
    std::multiset<std::string> vendor;     // "PA 1.0.0.0", "DC_36bit", "TMDS 600", "AMD 1.1 48-120", ...
    std::string name, serialText, serialNumber = "0";
    std::set<std::string> rules;
};

std::string detailedKey(int w, int h, bool interlaced, double clockMHz, const std::string& blanking) {
    return std::to_string(w) + "x" + std::to_string(h) + (interlaced ? "i " : " ") + fixed(clockMHz, 3) + " MHz " +
           blanking;
}

View ourView(const EdidReport& report) {
    View view;
    for (const EdidTiming& t : report.timings) {
        switch (t.kind) {
        case TimingKind::Detailed:
            view.detailed.push_back(detailedKey(t.hActive, t.vActive, t.interlaced, t.pixelClockMHz,
                                                std::to_string(t.hFront) + " " + std::to_string(t.hSync) + " " +
                                                    std::to_string(t.hBack) + " " + t.hPolarity + " " +
                                                    std::to_string(t.vFront) + " " + std::to_string(t.vSync) + " " +
                                                    std::to_string(t.vBack) + " " + t.vPolarity));
            break;
        case TimingKind::Established:
            view.established.insert(std::to_string(t.hActive) + "x" + std::to_string(t.vActive) + " " +
                                    fixed(t.refreshHz(), 2));
            break;
        case TimingKind::Standard:
            view.standard.insert(std::to_string(t.hActive) + "x" + std::to_string(t.vActive) + " " +
                                 fixed(t.refreshHz(), 0));
            break;
        case TimingKind::Vic: {
            // "VIC  16" and "HDMI VIC 1" alike, one blank between words.
            std::stringstream words(t.label);
            std::string word, label;
            while (words >> word) label += (label.empty() ? "" : " ") + word;
            view.vicRates.insert(label + " " + std::to_string(t.hActive) + "x" + std::to_string(t.vActive) +
                                 (t.interlaced ? "i " : " ") + fixed(t.refreshHz(), 3));
            break;
        }
        case TimingKind::DisplayId:
            view.displayId.insert(std::to_string(t.hActive) + "x" + std::to_string(t.vActive) +
                                  (t.interlaced ? "i " : " ") + fixed(t.refreshHz(), 3));
            break;
        default:
            break;
        }
    }
    if (const std::string type = report.field("Range limits", "Type"); !type.empty()) {
        const std::string clock = report.field("Range limits", "Max pixel clock");
        view.range = type + " " + report.field("Range limits", "Vertical") + ", " +
                     report.field("Range limits", "Horizontal") + (clock == "not given" ? "" : ", " + clock);
        const std::string real = report.field("Range limits", "Real max pixel clock");
        if (!real.empty()) view.range += ", real " + real;
    }
    for (const EdidSection& s : report.sections) {
        std::string amdVersion;
        for (const EdidField& f : s.fields) {
            auto number = [&] { return f.value.substr(0, f.value.find(' ')); };
            if (f.name == "HDMI source physical address") view.vendor.insert("PA " + f.value);
            if (f.name == "HDMI max TMDS clock" && f.value != "not given") view.vendor.insert("TMDS " + number());
            if (f.name == "HDMI Forum max TMDS character rate" && f.value != "not given") {
                view.vendor.insert("HF TMDS " + number());
            }
            if (f.name == "HDMI Forum SCDC" && f.value == "yes") view.vendor.insert("SCDC");
            if (f.name == "HDMI deep color") {
                for (const auto& [ours, theirs] : {std::pair{"48-bit", "DC_48bit"}, {"36-bit", "DC_36bit"},
                                                   {"30-bit", "DC_30bit"}, {"YCbCr 4:4:4", "DC_Y444"}}) {
                    if (f.value.find(ours) != std::string::npos) view.vendor.insert(theirs);
                }
            }
            if (f.name == "HDMI Forum deep color 4:2:0") {
                for (const auto& [ours, bits] : {std::pair{"48-bit", "16"}, {"36-bit", "12"}, {"30-bit", "10"}}) {
                    if (f.value.find(ours) != std::string::npos) view.vendor.insert(std::string("DC420 ") + bits);
                }
            }
            if (f.name == "AMD FreeSync version") amdVersion = f.value;
            if (f.name == "AMD FreeSync refresh range") view.vendor.insert("AMD " + amdVersion + " " + number());
        }
    }
    for (const EdidSection& s : report.sections) {
        for (const EdidField& f : s.fields) {
            if (f.name != "VICs" && f.name != "YCbCr 4:2:0-only VICs") continue;
            if (f.value == "none") continue;
            std::stringstream list(f.value);
            std::string item;
            while (std::getline(list, item, ',')) {
                item.erase(0, item.find_first_not_of(' '));
                view.vics.push_back(item);
            }
        }
    }
    view.name = report.field("Vendor & product", "Name");
    view.serialText = report.field("Vendor & product", "Serial text");
    view.serialNumber = report.field("Vendor & product", "Serial number");
    for (const EdidFinding& finding : report.findings) {
        for (const Rule& rule : Rules) {
            if (finding.text.find(rule.ours) != std::string::npos) view.rules.insert(rule.name);
        }
    }
    return view;
}

View decoderView(const std::string& output) {
    View view;
    static const std::regex dtd(R"(^\s+DTD\s+\d+:\s+(\d+)x(\d+)(i?)\s+[\d.]+ Hz.*\s([\d.]+) MHz)");
    static const std::regex blank(R"(^\s+([HV])front\s+(-?\d+) [HV]sync\s+(-?\d+) [HV]back\s+(-?\d+)(?: [HV]pol ([PN]))?)");
    static const std::regex timing(R"(^\s+(?:DMT 0x[0-9a-f]+|IBM|Apple|GTF|CVT|[A-Za-z ]+)\s*:\s+(\d+)x(\d+)(i?)\s+([\d.]+) Hz)");
    static const std::regex vic(R"(^\s+VIC\s+(\d+):.*?(\(native\))?$)");
    static const std::regex unknownVic(R"(Unknown \(VIC\s*(\d+)\))");
    std::stringstream lines(output);
    std::string line, heading, pending;
    static const std::regex vicRate(R"(^\s+(HDMI VIC|VIC)\s+(\d+):\s+(\d+)x(\d+)(i?)\s+([\d.]+) Hz)");
    static const std::regex anyTiming(R"(^\s+[^:]+:\s+(\d+)x(\d+)(i?)\s+([\d.]+) Hz)");
    static const std::regex ranges(R"(Monitor ranges \(([^)]+)\): (\d+)-(\d+) Hz V, (\d+)-(\d+) kHz H(?:, max dotclock (\d+) MHz)?)");
    static const std::regex realClock(R"(Real max dotclock: ([\d.]+) MHz)");
    static const std::regex number(R"((\d+(?:\.\d+)?))");
    std::smatch m;
    int blankLines = 0;
    bool inFindings = false;
    bool inDisplayId = false;
    std::string amdVersion, amdMin;
    while (std::getline(lines, line)) {
        if (line.rfind("Block ", 0) == 0) inDisplayId = line.find("DisplayID Extension Block") != std::string::npos;
        if (std::regex_search(line, m, ranges)) {
            const std::string type = m[1] == "Bare Limits" ? "bare limits" : m[1] == "Secondary GTF" ? "secondary GTF" : std::string(m[1]);
            view.range = type + " " + std::string(m[2]) + "-" + std::string(m[3]) + " Hz, " + std::string(m[4]) + "-" +
                         std::string(m[5]) + " kHz" + (m[6].matched ? ", " + std::string(m[6]) + " MHz" : "");
        }
        if (std::regex_search(line, m, realClock)) view.range += ", real " + std::string(m[1]) + " MHz";
        if (const auto at = line.find("Source physical address: "); at != std::string::npos) {
            view.vendor.insert("PA " + line.substr(at + 25));
        }
        for (const char* flag : {"DC_48bit", "DC_36bit", "DC_30bit", "DC_Y444"}) {
            if (line == std::string("    ") + flag) view.vendor.insert(flag);
        }
        const bool hdmiClock = line.find("Maximum TMDS clock: ") != std::string::npos;
        const bool forumClock = line.find("Maximum TMDS Character Rate: ") != std::string::npos;
        // A clock of 0 is none given; edid-decode prints it as 0 MHz.
        if ((hdmiClock || forumClock) && std::regex_search(line, m, number) && m[1] != "0") {
            view.vendor.insert((forumClock ? "HF TMDS " : "TMDS ") + std::string(m[1]));
        }
        if (line == "    SCDC Present") view.vendor.insert("SCDC");
        if (line.find("Deep Color 4:2:0 Pixel Encoding") != std::string::npos && std::regex_search(line, m, number)) {
            view.vendor.insert("DC420 " + std::string(m[1]));
        }
        if (heading.find("(AMD)") != std::string::npos && std::regex_search(line, m, number)) {
            if (line.find("Version:") != std::string::npos) amdVersion = m[1];
            if (line.find("Minimum Refresh Rate") != std::string::npos) amdMin = m[1];
            if (line.find("Maximum Refresh Rate") != std::string::npos) {
                view.vendor.insert("AMD " + amdVersion + " " + amdMin + "-" + std::string(m[1]));
            }
        }
        if (line == "Warnings:" || line == "Failures:") inFindings = true;
        if (inFindings) {
            for (const Rule& rule : Rules) {
                if (line.find(rule.theirs) != std::string::npos) view.rules.insert(rule.name);
            }
            continue;
        }
        if (line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ') heading = line;
        if (line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ' && line.back() == ':') heading = line;
        if (std::regex_search(line, m, dtd)) {
            pending = detailedKey(std::stoi(m[1]), std::stoi(m[2]), m[3] == "i", std::stod(m[4]), "");
            blankLines = 2;
            continue;
        }
        // The horizontal line, then the vertical one (an interlaced timing
        // has a second vertical line for its other field).
        if (blankLines > 0 && std::regex_search(line, m, blank) && (m[1] == "H") == (blankLines == 2)) {
            pending += std::string(m[2]) + " " + std::string(m[3]) + " " + std::string(m[4]) + " " +
                       (m[5].matched ? std::string(m[5]) : std::string("?"));
            if (--blankLines == 0) {
                view.detailed.push_back(pending);
            } else {
                pending += " ";
            }
            continue;
        }
        const bool established = heading.find("Established Timings") != std::string::npos ||
                                  heading.find("Established timings III") != std::string::npos;
        const bool standard = heading.find("Standard Timing") != std::string::npos;
        // A standard timing outside DMT in an EDID 1.4 is shown computed both
        // ways, CVT for 1.4 and GTF "(EDID 1.3 source)"; the report computes
        // the one of the EDID's own version.
        if (line.find("(EDID 1.3 source)") != std::string::npos) continue;
        if ((established || standard) && std::regex_search(line, m, timing)) {
            const std::string key = std::string(m[1]) + "x" + std::string(m[2]) + " " +
                                    fixed(std::stod(m[4]), established ? 2 : 0);
            (established ? view.established : view.standard).insert(key);
            continue;
        }
        const bool videoData = heading == "  Video Data Block:" || heading == "  YCbCr 4:2:0 Video Data Block:";
        const bool vicLine = videoData || line.find("HDMI VIC") != std::string::npos;
        if (vicLine && std::regex_search(line, m, vicRate)) {
            view.vicRates.insert(std::string(m[1]) + " " + std::string(m[2]) + " " + std::string(m[3]) + "x" +
                                 std::string(m[4]) + (m[5] == "i" ? "i " : " ") + fixed(std::stod(m[6]), 3));
        }
        if (inDisplayId && std::regex_search(line, m, anyTiming)) {
            view.displayId.insert(std::string(m[1]) + "x" + std::string(m[2]) + (m[3] == "i" ? "i " : " ") +
                                  fixed(std::stod(m[4]), 3));
            continue;
        }
        if (videoData && std::regex_search(line, m, vic)) {
            view.vics.push_back(std::string(m[1]) + (m[2].matched ? " (native)" : ""));
            continue;
        }
        if (videoData && std::regex_search(line, m, unknownVic)) {
            view.vics.push_back(m[1]);
            continue;
        }
        if (const auto at = line.find("Display Product Name: '"); at != std::string::npos) {
            view.name = line.substr(at + 23, line.size() - at - 24);
        } else if (const auto serial = line.find("Display Product Serial Number: '"); serial != std::string::npos) {
            view.serialText = line.substr(serial + 32, line.size() - serial - 33);
        } else if (line.rfind("    Serial Number: ", 0) == 0) {
            view.serialNumber = line.substr(19);
            view.serialNumber = view.serialNumber.substr(0, view.serialNumber.find(' '));
        }
    }
    return view;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += "\n    " + item;
    return text;
}

template <typename Set>
std::string joinedSet(const Set& items) {
    return joined(std::vector<std::string>(items.begin(), items.end()));
}

fs::path corpusFolder() {
    if (const char* folder = std::getenv("CV1_EDID_CORPUS")) return folder;
    return CV1_EDID_CORPUS;
}

// What edid-decode and the report disagree on for one EDID file, but for
// the known differences.
void compareWithDecoder(const fs::path& path, std::vector<std::string>& unexplained) {
    const std::string file = path.filename().string();
    const EdidReport report = BuildEdidReport(cv1::test::readFileBytes(path));
    const View ours = ourView(report);
    const View theirs = decoderView(cv1::test::runCommand("edid-decode -c " + cv1::test::quoted(path.string())).out);
    auto compare = [&](const std::string& what, const std::string& a, const std::string& b) {
        if (a != b && !known(file, what)) unexplained.push_back(file + " " + what + ":\n  ours:" + a + "\n  edid-decode:" + b);
    };
    compare("detailed", joined(ours.detailed), joined(theirs.detailed));
    compare("established", joinedSet(ours.established), joinedSet(theirs.established));
    compare("standard", joinedSet(ours.standard), joinedSet(theirs.standard));
    compare("vics", joined(ours.vics), joined(theirs.vics));
    compare("range limits values", " " + ours.range, " " + theirs.range);
    compare("displayid", joinedSet(ours.displayId), joinedSet(theirs.displayId));
    compare("vendor", joinedSet(ours.vendor), joinedSet(theirs.vendor));
    std::multiset<std::string> ourRates, theirRates;
    for (const std::string& r : ours.vicRates) if (!excusedVic(r)) ourRates.insert(r);
    for (const std::string& r : theirs.vicRates) if (!excusedVic(r)) theirRates.insert(r);
    compare("vic rates", joinedSet(ourRates), joinedSet(theirRates));
    compare("name", ours.name, theirs.name);
    compare("serial", ours.serialText + " / " + ours.serialNumber, theirs.serialText + " / " + theirs.serialNumber);
    for (const Rule& rule : Rules) {
        compare(rule.name, ours.rules.count(rule.name) ? " yes" : " no", theirs.rules.count(rule.name) ? " yes" : " no");
    }
}

bool haveEdidDecode() { return cv1::test::runCommand("command -v edid-decode").exitCode == 0; }

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    const fs::path folder = corpusFolder();
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(EdidReportCorpus, AgreesWithEdidDecode) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no EDID corpus at " << corpusFolder() << "; the corpus tests are skipped";
    if (!haveEdidDecode()) GTEST_SKIP() << "edid-decode is not installed (scripts/install-deps.sh installs it)";
    ASSERT_GT(files.size(), 100u);

    std::vector<std::string> unexplained;
    for (const fs::path& path : files) compareWithDecoder(path, unexplained);
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences:\n" << joined(unexplained);
}

TEST(EdidReportCorpus, MadeUpEdidsAgreeWithEdidDecode) {
    if (!haveEdidDecode()) GTEST_SKIP() << "edid-decode is not installed (scripts/install-deps.sh installs it)";
    const cv1::test::ScratchFolder folder;
    std::vector<std::string> unexplained;
    for (const made_up::MadeUp& edid : made_up::MadeUpEdids()) {
        const fs::path path = folder / edid.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(edid.bytes.data()), static_cast<std::streamsize>(edid.bytes.size()));
        compareWithDecoder(path, unexplained);
    }
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences:\n" << joined(unexplained);
}

// Two inputs of one monitor may differ only in a vendor block's byte (the
// HDMI source physical address): the diff must still tell them apart.
TEST(EdidReportCorpus, DiffTellsEveryByteDifferentPairApart) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no EDID corpus at " << corpusFolder() << "; the corpus tests are skipped";
    struct Input {
        std::string name;
        std::vector<std::uint8_t> bytes;
        EdidReport report;
    };
    std::vector<Input> inputs;
    for (const fs::path& path : files) {
        std::vector<std::uint8_t> bytes = cv1::test::readFileBytes(path);
        EdidReport report = BuildEdidReport(bytes);
        inputs.push_back({path.filename().string(), std::move(bytes), std::move(report)});
    }
    std::vector<std::string> calledSame;
    int differentPairs = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (std::size_t j = i + 1; j < inputs.size(); ++j) {
            const Input& a = inputs[i];
            const Input& b = inputs[j];
            if (a.bytes == b.bytes) continue;
            ++differentPairs;
            const bool told = !DiffEdidReports(a.report, b.report).empty() || !DiffEdidBytes(a.bytes, b.bytes).empty();
            if (!told) calledSame.push_back(a.name + " and " + b.name);
        }
    }
    EXPECT_GT(differentPairs, 5000);
    EXPECT_TRUE(calledSame.empty()) << calledSame.size() << " pairs called the same:" << joined(calledSame);
}

}  // namespace
