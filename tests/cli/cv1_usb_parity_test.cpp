// The device operations of cv1 through the USB bridge on the chip model
// (writes combined into few transfers, flash steps paced) and through the
// simulator's build of the vendor library, combined through its raw stream
// calls and one call per access, against the in-process simulator: every
// step must end the same way, say the same and leave the same flash behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "environment.h"
#include "hex_writer.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The transport `status` names differs by path by design; the rest of what
// it prints must not.
std::string withoutTransport(const std::string& out) {
    static const std::regex transport(R"(Transport: [^\n]*\n|"Transport":"[^"]*",?)");
    return std::regex_replace(out, transport, "");
}

// An update whose bridge went away names the share shown when the bus
// learnt it; a bridge that combines writes learns it only once it sends
// them, a few pages later than one that sends each at once.
std::string withoutShareShown(const std::string& err) {
    static const std::regex share(R"(at \d+ %)");
    return std::regex_replace(err, share, "at N %");
}

bool namesTransport(const std::string& out, const std::string& transport) {
    return out.find("Transport: " + transport + "\n") != std::string::npos ||
           out.find("\"Transport\":\"" + transport + "\"") != std::string::npos;
}

// The vendor-library path: the simulator's library, set up from CV1_SIM,
// which the child inherits.
struct LibraryPath {
    const char* name;
    std::string suffix;     // after lib:PATH
    const char* transport;  // what status names once connected
    // I2C transactions the connection adds: the combined transport's proof
    // reads bank and version registers once more each way.
    int proofTransactions;
};

const LibraryPath LibraryPaths[] = {{"combined", "", "combined", 12}, {"single", ",single", "one call per access", 0}};

// unplug-after counts transactions, so the proof's come on top.
std::string unplugAfterProof(const std::string& words, int proofTransactions) {
    std::smatch match;
    static const std::regex unplugAfter(R"(unplug-after=(\d+))");
    if (!std::regex_search(words, match, unplugAfter)) return words;
    return match.prefix().str() + "unplug-after=" + std::to_string(std::stoi(match[1].str()) + proofTransactions) +
           match.suffix().str();
}

// How the two runs' standard error compare. Where no bridge answers, the
// vendor's library cannot say why, while the USB bridge names its reason on
// the same line: both must still be the one refusal, the USB one with a
// reason that shows the bridge was there but stopped answering.
enum class Errors { Same, UsbNamesItsReason };

struct Step {
    // {hex} and {edid} stand for the input files, {read} for a file the
    // command writes what it read into
    std::string command;
    int exitCode;
    std::string moreWords = {};  // simulator words for this step alone
    Errors errors = Errors::Same;
};

constexpr std::string_view NoBridgeAnswers = "cv1: no bridge answers";

struct Scenario {
    const char* name;
    const char* words;  // model and simulator words
    std::vector<Step> steps;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class Cv1UsbParity : public ::testing::TestWithParam<Scenario> {
protected:
    std::string expand(std::string command) const {
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"{hex}", hex}, {"{edid}", edid}, {"{read}", read}})
            if (const auto at = command.find(key); at != std::string::npos) command.replace(at, key.size(), test::quoted(value));
        return command;
    }
    std::string bridge(const std::string& kind, const Step& step, const std::string& flash) const {
        return "--bridge " + test::quoted(kind + ":" + GetParam().words + step.moreWords + ",flash=" + flash);
    }

    void TearDown() override { setEnvironment("CV1_SIM", nullptr); }

    // What a run left in the {read} file, which is then cleared for the
    // next run; nothing when it wrote none.
    std::optional<Bytes> takeRead() const {
        if (!std::filesystem::exists(read)) return std::nullopt;
        Bytes bytes = readFile(read);
        std::filesystem::remove(read);
        return bytes;
    }

    ScratchFolder folder;
    std::string hex = (folder / "fw.hex").string();
    std::string edid = (folder / "edid.bin").string();
    std::string read = (folder / "read.bin").string();
};

TEST_P(Cv1UsbParity, EveryStepEndsSaysAndFlashesAsInProcess) {
    const Bytes data = patternBytes(0x8000, 5);
    // A "DP Split" starts its firmware only when the code bank ends in its
    // CRC-8; the bank is erased here, whose check value is 0x66.
    std::ofstream(hex, std::ios::binary)
        << HexWriter("\n").linear(0).data(0xFFFF, {0x66}).block(0x10000, data, 32).end().text();
    ASSERT_EQ(cv1("edid generate 1280x720@60 -o " + test::quoted(edid)).exitCode, 0);

    const std::string inProcessFlash = (folder / "in-process.bin").string();
    const std::string usbFlash = (folder / "usb.bin").string();
    const std::string libraryFlash[] = {(folder / "library-combined.bin").string(),
                                        (folder / "library-single.bin").string()};
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.command);
        const std::string command = expand(step.command);
        const CommandResult inProcess = cv1(bridge("sim", step, inProcessFlash) + " " + command);
        const std::optional<Bytes> inProcessRead = takeRead();
        const CommandResult usb = cv1(bridge("usb-sim", step, usbFlash) + " " + command);
        ASSERT_EQ(inProcess.exitCode, step.exitCode) << inProcess.err;
        ASSERT_EQ(usb.exitCode, step.exitCode) << usb.err;
        // What was read reaches a file only from work that succeeded, and
        // then the same bytes every way.
        EXPECT_EQ(inProcessRead.has_value(), step.exitCode == 0 && command.find(read) != std::string::npos);
        EXPECT_EQ(takeRead(), inProcessRead);
        EXPECT_EQ(withoutTransport(usb.out), withoutTransport(inProcess.out));
        if (step.errors == Errors::Same) {
            EXPECT_EQ(withoutShareShown(usb.err), withoutShareShown(inProcess.err));
        } else {
            EXPECT_TRUE(isOneLine(inProcess.err) && inProcess.err.starts_with(NoBridgeAnswers)) << inProcess.err;
            EXPECT_TRUE(isOneLine(usb.err) && usb.err.starts_with(std::string(NoBridgeAnswers) + ": ")) << usb.err;
            EXPECT_NE(usb.err.find("stopped answering"), std::string::npos) << usb.err;
        }
        ASSERT_EQ(readFile(usbFlash), readFile(inProcessFlash));

        for (std::size_t i = 0; i < std::size(LibraryPaths); ++i) {
            const LibraryPath& path = LibraryPaths[i];
            SCOPED_TRACE(path.name);
            const std::string words = std::string(GetParam().words) +
                                      unplugAfterProof(step.moreWords, path.proofTransactions) + ",flash=" +
                                      libraryFlash[i];
            setEnvironment("CV1_SIM", words.c_str());
            const CommandResult library =
                cv1("--bridge " + test::quoted("lib:" + std::string(CV1_SIM_LIBRARY) + path.suffix) + " " + command);
            ASSERT_EQ(library.exitCode, step.exitCode) << library.err;
            EXPECT_EQ(takeRead(), inProcessRead);
            EXPECT_EQ(withoutTransport(library.out), withoutTransport(inProcess.out));
            if (step.exitCode == 0 && command.starts_with("status")) {
                EXPECT_TRUE(namesTransport(library.out, path.transport)) << library.out;
            }
            EXPECT_EQ(withoutShareShown(library.err), withoutShareShown(inProcess.err));
            ASSERT_EQ(readFile(libraryFlash[i]), readFile(inProcessFlash));
        }
    }
}

const std::vector<Step> EveryOperation = {
    {"firmware update {hex} --yes", 0},
    {"firmware read -o {read}", 0},
    {"firmware read --length 0x123 -o {read}", 0},
    {"edid set 1920x1080@60", 0},
    {"edid export", 0},
    {"edid write {edid}", 0},
    {"edid export", 0},
    {"edid export -o {read}", 0},
    {"edid study", 0},
    {"edid study -o {read}", 0},
    {"reset", 0},
    {"status --json", 0},
};

INSTANTIATE_TEST_SUITE_P(
    BothModels, Cv1UsbParity,
    ::testing::Values(Scenario{"Split", "split", EveryOperation}, Scenario{"Emulator", "emulator", EveryOperation},
                      // A slow erase: the update waits on the flash's busy status.
                      Scenario{"SplitSlowErase", "split,busy=400", {{"firmware update {hex} --yes", 0}}},
                      Scenario{"EmulatorSlowErase", "emulator,busy=400", {{"firmware update {hex} --yes", 0}}},
                      // A bit that reads back wrong fails the verification either way.
                      Scenario{"SplitFlippedBit", "split,flip=0x10100:3", {{"firmware update {hex} --yes", 1}}},
                      Scenario{"EmulatorFlippedBit", "emulator,flip=0x2000:3", {{"firmware update {hex} --yes", 1}}},
                      // The reset line stays as it is: neither the reset nor the
                      // EDID a DP Split takes only after one is reported done.
                      Scenario{"SplitPinsRefused",
                               "split,pins-refused",
                               {{"reset", 1}, {"edid set 1920x1080@60", 1}, {"status", 0}}},
                      Scenario{"EmulatorPinsRefused", "emulator,pins-refused", {{"reset", 1}, {"status", 0}}},
                      // Plugged in and reported, but nothing answers: no connection
                      // and the flash untouched.
                      Scenario{"SplitSilent",
                               "split,silent",
                               {{"status", 1, "", Errors::UsbNamesItsReason},
                                {"firmware update {hex} --yes", 1, "", Errors::UsbNamesItsReason},
                                {"firmware read -o {read}", 1, "", Errors::UsbNamesItsReason}}},
                      Scenario{"EmulatorSilent",
                               "emulator,silent",
                               {{"status --json", 1, "", Errors::UsbNamesItsReason},
                                {"firmware update {hex} --yes", 1, "", Errors::UsbNamesItsReason}}},
                      // An earlier session left an answer in the chip: every run
                      // opens clean and sees its own answers.
                      Scenario{"SplitStaleAnswer", "split,stale-answer", EveryOperation},
                      Scenario{"EmulatorStaleAnswer", "emulator,stale-answer", EveryOperation},
                      // The bridge answers, no converter does: refused alike,
                      // the flash untouched, and nothing read passes for the
                      // converter's.
                      Scenario{"SplitNoConverter",
                               "split,no-converter",
                               {{"status", 1},
                                {"status --json", 1},
                                {"firmware update {hex} --yes", 1},
                                {"firmware read -o {read}", 1},
                                {"edid export -o {read}", 1},
                                {"edid study -o {read}", 1}}},
                      Scenario{"EmulatorNoConverter",
                               "emulator,no-converter",
                               {{"status", 1},
                                {"edid export", 1},
                                {"firmware update {hex} --yes", 1},
                                {"firmware read --length 0x40 -o {read}", 1},
                                {"firmware read -o {read}", 1},
                                {"edid study --out 1 -o {read}", 1}}},
                      // Unplugged in the middle of an update; the next run finds
                      // the bridge plugged in again and the converter without
                      // firmware (the half-written flash as the unplug left
                      // it), said alike, and an update of its model brings it back.
                      Scenario{"SplitUnplugAndReplug",
                               "split",
                               {{"firmware update {hex} --yes", 1, ",unplug-after=400"},
                                {"status", 1},
                                {"firmware update {hex} --model split --yes", 0},
                                {"status", 0}}},
                      Scenario{"EmulatorUnplugAndReplug",
                               "emulator",
                               {{"firmware update {hex} --yes", 1, ",unplug-after=400"},
                                {"edid set 1920x1080@60", 1},
                                {"firmware update {hex} --model emulator --yes", 0},
                                {"edid set 1920x1080@60", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of one converter on each path, none of them answering behind its
// bridge: every command that keeps what it read in a file ends each unit as
// failed and writes no file at all.
TEST(Cv1LineOfSilentConverters, KeepsNothingItDidNotRead) {
    ScratchFolder folder;
    setEnvironment("CV1_SIM", "split,no-converter");
    const std::string line = " --bridge sim:emulator,no-converter --bridge usb-sim:split,no-converter --bridge " +
                             test::quoted("lib:" + std::string(CV1_SIM_LIBRARY));
    const std::string out = (folder / "out.bin").string();
    for (const std::string command : {"firmware read", "edid export", "edid study"}) {
        SCOPED_TRACE(command);
        const CommandResult result = cv1(line + " " + command + " -o " + test::quoted(out));
        EXPECT_EQ(result.exitCode, 1) << result.err;
        std::size_t failed = 0;
        for (std::size_t at = result.out.find("FAILED"); at != std::string::npos; at = result.out.find("FAILED", at + 1))
            ++failed;
        EXPECT_EQ(failed, 3u) << result.out;
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << result.out;
    }
    setEnvironment("CV1_SIM", nullptr);
}

}  // namespace
}  // namespace cv1::test
