// Built and mended EDIDs held to both validators: the tool's own report
// (libdisplay-info and its rules) and Debian's edid-decode --check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "converter/model_description.h"
#include "edid/edid_build.h"
#include "edid/edid_generation.h"
#include "edid/edid_mend.h"
#include "edid/edid_preset_names.h"
#include "edid/report/edid_report.h"
#include "file_contents.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "vocabulary/input_error.h"

namespace cv1::edid {
namespace {

// The shell's own lookup exits with 0 when the tool is on the path; the tests below skip
// themselves when it is not.
bool haveEdidDecode() { return cv1::test::runCommand("command -v edid-decode").exitCode == 0; }

// The failures of both validators, one per line; empty for a sound EDID.
std::string failures(const std::vector<std::uint8_t>& bytes, const cv1::test::ScratchFolder& scratch) {
    // The text grows from both validators, so one failing does not hide the other. For bytes that
    // are no EDID at all a NotAnEdid can leave this function, which the corpus test catches.
    std::string text;
    for (const EdidFinding& f : BuildEdidReport(bytes).findings) {
        // Findings below the Failure level do not count against an EDID here.
        if (f.level == FindingLevel::Failure) text += "report: " + f.text + "\n";
    }
    const auto path = scratch / "edid.bin";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before edid-decode opens it. A later call overwrites the same file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const auto decoded = cv1::test::runCommand("edid-decode --check " + cv1::test::quoted(path.string()));
    // The exit code decides whether the check failed; the output is quoted from its "Failures:"
    // heading on, leaving out what was printed before it.
    if (decoded.exitCode != 0) text += "edid-decode:" + decoded.out.substr(decoded.out.find("Failures:")) + "\n";
    return text;
}

EdidBuildRequest request(std::initializer_list<const char*> words) {
    EdidBuildRequest r;
    for (const char* w : words) r.timings.push_back(ParseTimingWord(w));
    return r;
}

// preferredWhere is the placement expected for the first timing of the request, not for the
// others.
struct Recipe {
    const char* name;
    EdidBuildRequest request;
    const char* preferredWhere;
};

std::vector<Recipe> recipes() {
    std::vector<Recipe> list;
    list.push_back({"1080p60", request({"1920x1080@60"}), "DTD 1"});
    EdidBuildRequest two = request({"2560x1440@144:rb2", "1920x1080@60"});
    two.name = "Studio 27";
    two.widthMm = 597;
    two.heightMm = 336;
    list.push_back({"1440p144 and 1080p60", two, "DisplayID, preferred"});
    // The depth stays at its default: the builder accepts HDR that way, though it refuses HDR with
    // 8 bits asked for explicitly. The clock of 2160p60, 594 MHz, is just under the 600 MHz limit
    // for HDMI.
    EdidBuildRequest tv = request({"3840x2160@60"});
    tv.videoInterface = VideoInterface::Hdmi;
    tv.audio = tv.hdr = true;
    list.push_back({"2160p60 HDMI audio HDR", tv, "DTD 1 and VIC 97"});
    // A width of 5120 is beyond the 4095 a detailed timing descriptor can hold, so the preferred
    // timing goes to DisplayID, as with 8K60 below.
    EdidBuildRequest wide = request({"5120x1440@240:rb2"});
    wide.bitsPerColour = 10;
    list.push_back({"5120x1440@240 10 bits", wide, "DisplayID, preferred"});
    list.push_back({"8K60", request({"7680x4320@60:rb2"}), "DisplayID, preferred"});
    // As the first timing it takes the descriptor as well as the VIC. In the placement test of the
    // build, where the same word comes last, it gets the VIC alone.
    EdidBuildRequest vic = request({"1280x720@60:vic"});
    vic.videoInterface = VideoInterface::Hdmi;
    list.push_back({"720p60 VIC HDMI", vic, "DTD 1 and VIC 4"});
    EdidBuildRequest ultra = request({"3440x1440@100:rb"});
    ultra.rgbOnly = true;
    ultra.name = "Ultrawide";
    list.push_back({"3440x1440@100 RGB", ultra, "DTD 1"});
    return list;
}

TEST(EdidBuildValidators, RecipesPassBothWithTheAskedTimingPreferred) {
    if (!haveEdidDecode()) GTEST_SKIP() << "edid-decode is not installed (scripts/install-deps.sh installs it)";
    cv1::test::ScratchFolder scratch;
    for (const Recipe& recipe : recipes()) {
        const BuiltEdidBlocks built = BuildEdidFromRequest(recipe.request);
        EXPECT_EQ(failures(built.bytes, scratch), "") << recipe.name;
        // Placements follow the order of the request, so the front one belongs to the first timing
        // asked for.
        EXPECT_EQ(built.placements.front().where, recipe.preferredWhere) << recipe.name;
        // The report finds the asked timing, at the asked size and rate.
        const TimingRequest& asked = recipe.request.timings.front();
        // One match among the timings is enough. The rate is compared with a tolerance because the
        // EDID stores a clock in whole steps, and the rate worked out from it can be slightly off
        // the one asked for.
        bool found = false;
        for (const EdidTiming& t : BuildEdidReport(built.bytes).timings) {
            found = found || (t.hActive == asked.width && t.vActive == asked.height &&
                              std::abs(t.refreshHz() - asked.refreshHz) < 0.05);
        }
        EXPECT_TRUE(found) << recipe.name;
    }
}

// Every combination of the options: built and sound, or refused with one line.
TEST(EdidBuildValidators, EveryCombinationPassesBothOrIsRefused) {
    if (!haveEdidDecode()) GTEST_SKIP() << "edid-decode is not installed (scripts/install-deps.sh installs it)";
    cv1::test::ScratchFolder scratch;
    // The sets mix methods, sizes that need DisplayID with sizes that do not, and one long list of
    // six timings, so that blocks fill up in different ways.
    const std::vector<std::vector<const char*>> timingSets = {
        {"1920x1080@60"},
        {"1280x720@60:vic", "1920x1080@50:vic"},
        {"3840x2160@60", "2560x1440@144:rb2", "1024x768@75:cvt"},
        {"7680x4320@60:rb2", "1366x768@60:rb2", "1280x1024@60", "1600x900@60:rb", "800x600@56", "640x480@60:dmt"},
        {"4096x2160@30", "3440x1440@100:rb"},
    };
    int built = 0, refused = 0;
    // Collected over the whole run and compared once at the end, so one run shows the faults of
    // all combinations together with the request that caused them.
    std::string faults;
    // The loops make 5 x 2 x 4 x 8 x 2 = 640 requests, and each one that is built costs a run of
    // edid-decode.
    for (const auto& words : timingSets) {
        for (VideoInterface vi : {VideoInterface::DisplayPort, VideoInterface::Hdmi}) {
            for (int bits : {0, 6, 10, 12}) {
                for (int features = 0; features < 8; ++features) {
                    for (Model model : {Model::Emulator, Model::Split}) {
                        EdidBuildRequest r;
                        for (const char* w : words) r.timings.push_back(ParseTimingWord(w));
                        r.videoInterface = vi;
                        r.bitsPerColour = bits;
                        // The three low bits of features are the three options: 5 is 101 in
                        // binary, so RGB only and HDR without audio.
                        r.rgbOnly = features & 1;
                        r.audio = features & 2;
                        r.hdr = features & 4;
                        r.model = model;
                        // Only the requests with all three options on also carry a name, a serial
                        // and a size, which makes them the fullest ones.
                        if (features == 7) {
                            r.name = "Matrix";
                            r.serial = "SN 0001";
                            r.widthMm = 1210;
                            r.heightMm = 680;
                        }
                        try {
                            const BuiltEdidBlocks b = BuildEdidFromRequest(r);
                            ++built;
                            EXPECT_LE(b.bytes.size(), Describe(model).edidAreaBytes);
                            if (const std::string f = failures(b.bytes, scratch); !f.empty()) {
                                faults += std::string(words.front()) + " bits " + std::to_string(bits) + " features " +
                                          std::to_string(features) + ":\n" + f;
                            }
                        } catch (const InputError& e) {
                            // Refusals that carry a fix, such as HDMI at 6 bits, arrive here too,
                            // since BuildRefusal is an InputError. Another exception type would
                            // end the test.
                            ++refused;
                            EXPECT_TRUE(std::string(e.what()).find('\n') == std::string::npos) << e.what();
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(faults, "");
    // Without this a builder that refused nearly everything would pass, because a refused request
    // adds nothing to faults.
    EXPECT_GT(built, refused);
}

// The presets the list builds fail both checks as they stand; mended, they
// pass, with the timings they had.
TEST(EdidBuildValidators, EveryPresetMendsToPassWithItsTimings) {
    if (!haveEdidDecode()) GTEST_SKIP() << "edid-decode is not installed (scripts/install-deps.sh installs it)";
    cv1::test::ScratchFolder scratch;
    for (Model model : {Model::Split, Model::Emulator}) {
        for (const std::string& name : SortedEdidPresetNames()) {
            if (name == "Default" || name == "Customize") continue;
            const BuiltEdid preset = BuildEdidImage(EdidChoice{name, "", "", "", model, true});
            const std::vector<std::uint8_t> bytes(preset.bytes.begin(), preset.bytes.end());
            // A preset that already passed would make the checks after the mend meaningless, so
            // this stops the whole test instead of going on to the next name.
            ASSERT_NE(failures(bytes, scratch), "") << name << " passes already; the test shows nothing";
            const MendedEdid mended = MendEdid(bytes);
            EXPECT_TRUE(mended.sound()) << name;
            EXPECT_EQ(failures(mended.bytes, scratch), "") << name << " " << modelName(model);
            // Every timing it had, unchanged; 640x480 may be added.
            std::vector<std::string> before, after;
            // One string for each timing, with its blanking, so the comparison of the lists covers
            // size, rate, blanking and order at once.
            for (const EdidTiming& t : BuildEdidReport(bytes).timings) before.push_back(TimingLine(t) + TimingBlankingText(t));
            for (const EdidTiming& t : BuildEdidReport(mended.bytes).timings) {
                // Established timings are dropped from this list only, to let an added 640x480
                // through. A preset that had one of its own would therefore show up as a mismatch.
                if (t.kind != TimingKind::Established) after.push_back(TimingLine(t) + TimingBlankingText(t));
            }
            EXPECT_EQ(after, before) << name << " " << modelName(model);
            // The mend has to work within the blocks there are: it may neither add nor drop one.
            EXPECT_EQ(mended.bytes.size(), bytes.size());
        }
    }
}

// Real monitors' EDIDs that pass both checks come out of a mend as they went in.
TEST(EdidBuildValidators, SoundMonitorEdidsAreLeftAlone) {
    if (!haveEdidDecode()) GTEST_SKIP() << "edid-decode is not installed (scripts/install-deps.sh installs it)";
    // The environment variable wins over the folder compiled in. A path that is no folder skips
    // the test.
    const std::filesystem::path folder = std::getenv("CV1_EDID_CORPUS") ? std::getenv("CV1_EDID_CORPUS") : CV1_EDID_CORPUS;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no EDID corpus at " << folder;
    cv1::test::ScratchFolder scratch;
    int sound = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        const std::vector<std::uint8_t> bytes = cv1::test::readFileBytes(entry.path());
        try {
            // EDIDs that fail a validator are passed over, since a mend may rightly change them;
            // files that are no EDID are passed over in the handler below.
            if (!failures(bytes, scratch).empty()) continue;
        } catch (const NotAnEdid&) {
            continue;
        }
        ++sound;
        const MendedEdid mended = MendEdid(bytes);
        // Both are checked: a mend that lists no step must not have changed a byte silently
        // either.
        EXPECT_TRUE(mended.steps.empty()) << entry.path().filename() << ": " << MendSummary(mended);
        EXPECT_EQ(mended.bytes, bytes) << entry.path().filename();
    }
    // A folder without a single sound EDID would otherwise pass with nothing compared.
    EXPECT_GT(sound, 0);
}

}  // namespace
}  // namespace cv1::edid
