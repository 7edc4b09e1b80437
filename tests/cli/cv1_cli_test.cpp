/*
 * Runs the cv1 command line, for the greater part against simulated bridges, and judges each run
 * by its exit code and by what it writes to standard output and standard error. The simulator's
 * words travel in the --bridge value for sim: and usb-sim:, but through the CV1_SIM environment
 * variable for the simulator's library, so the tests that set the variable clear it at their end.
 * The expected exit codes follow one pattern: 1 when a bridge, the converter or a doctor check
 * fails, 2 when the arguments are wrong or a file cannot be written. Traces, flash files and
 * outputs that are really written go into a ScratchFolder.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "environment.h"
#include "file_contents.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stand_in_flash.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;

// The caption and the byte array show the same five version bytes: the caption prints them in
// hexadecimal, so the 10 of the array appears there as 0A.
TEST(Cv1Status, EmulatorAnswersWithTheHexadecimalCaption) {
    const CommandResult result = cv1("--bridge sim:emulator status --json");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto status = nlohmann::json::parse(result.out);
    EXPECT_EQ(status["ChipVersion"], 0x30);
    EXPECT_EQ(status["caption"], "Zorvan USB V2.10   <V01.02.0A.00.00.>");
    EXPECT_EQ(status["model"], "DP Emulator");
    EXPECT_EQ(status["FirmwareVersionBytes"], nlohmann::json::array({1, 2, 10, 0, 0}));
}

// The decimal caption joins the first three version bytes, 1, 0 and 5, into V105; the last two do
// not show in it and are checked through FirmwareVersionBytes only.
TEST(Cv1Status, SplitterAnswersWithTheDecimalCaption) {
    const CommandResult result = cv1("--bridge sim:split status --json");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto status = nlohmann::json::parse(result.out);
    EXPECT_EQ(status["caption"], "Zorvan USB V2.10  <V105>");
    EXPECT_EQ(status["model"], "DP Split");
    // Bit 0 of the last version register asks for the EDID study preparation.
    EXPECT_EQ(status["FirmwareVersionBytes"], nlohmann::json::array({1, 0, 5, 0, 1}));

    // The text form is checked apart from the JSON because it labels the same value differently:
    // "Model: " here, the key "model" there.
    const CommandResult text = cv1("--bridge sim:split status");
    EXPECT_NE(text.out.find("Model: DP Split"), std::string::npos) << text.out;
}

// Everything but the transport, which differs by bridge by design: the
// in-process simulator makes one call per access, the others combine.
std::string withCombinedTransportRemoved(const std::string& out) {
    // One pattern serves both output forms. In the raw string \n reaches the regex as an escape,
    // so the text form loses its whole line, and the optional comma takes the JSON separator along
    // with the entry. Output that has neither, such as that of a command that prints no transport,
    // comes back unchanged.
    static const std::regex combined(R"(Transport: combined\n|"Transport":"combined",?)");
    return std::regex_replace(out, combined, "");
}

// Kept apart from the combined pattern on purpose of the comparison: each side loses only the
// wording its own path should print. If the library or USB path reported one call per access, its
// entry would stay in and the outputs would differ.
std::string withPerAccessTransportRemoved(const std::string& out) {
    static const std::regex single(R"(Transport: one call per access\n|"Transport":"one call per access",?)");
    return std::regex_replace(out, single, "");
}

// The library reads its model from CV1_SIM while sim: carries it in the value, so each round sets
// both to the same word before comparing the two outputs.
TEST(Cv1Status, SimulatorLibraryAnswersLikeTheInProcessSimulator) {
    for (const char* model : {"emulator", "split"}) {
        setEnvironment("CV1_SIM", model);
        const CommandResult throughLibrary = cv1("--bridge " + quoted(std::string("lib:") + CV1_SIM_LIBRARY) + " status --json");
        const CommandResult inProcess = cv1(std::string("--bridge sim:") + model + " status --json");
        EXPECT_EQ(throughLibrary.exitCode, 0) << throughLibrary.err;
        EXPECT_EQ(withCombinedTransportRemoved(throughLibrary.out), withPerAccessTransportRemoved(inProcess.out));
    }
    // The loop uses only EXPECT checks, which do not leave the test, so a failed comparison still
    // gets here and the model is not left set for later tests.
    setEnvironment("CV1_SIM", nullptr);
}

// Compares whole outputs rather than chosen fields, in text, in JSON and for reset, so a
// difference in any other line between the two paths shows up as a failure.
TEST(Cv1Status, UsbBridgeOnTheChipModelAnswersLikeTheInProcessSimulator) {
    for (const char* model : {"emulator", "split"}) {
        for (const char* command : {"status --json", "status", "reset"}) {
            const CommandResult throughUsb = cv1(std::string("--bridge usb-sim:") + model + " " + command);
            const CommandResult inProcess = cv1(std::string("--bridge sim:") + model + " " + command);
            EXPECT_EQ(throughUsb.exitCode, 0) << throughUsb.err;
            EXPECT_EQ(withCombinedTransportRemoved(throughUsb.out), withPerAccessTransportRemoved(inProcess.out))
                << model << ' ' << command;
        }
    }
}

TEST(Cv1Trace, EveryBridgeCallIsOneTimestampedLine) {
    ScratchFolder folder;
    const std::string trace = (folder / "trace.txt").string();
    const CommandResult result = cv1("--bridge usb-sim:emulator --trace " + quoted(trace) + " reset");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    double last = 0;
    for (const std::string& line : lines) {
        // The stamp is the text before the first space. std::stod throws when that is no number,
        // which fails the test as well; equal neighbouring stamps are accepted, since calls may
        // fall within one step of the clock.
        const double stamp = std::stod(line.substr(0, line.find(' ')));
        EXPECT_GE(stamp, last) << line;
        last = stamp;
    }
    // The texts looked for start with a space, so the call name has to follow directly after a
    // separator such as the one behind the stamp, not sit inside a longer word.
    const auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has(" CH341OpenDevice index=0 -> ok"));
    EXPECT_TRUE(has(" CH341GetVerIC index=0 -> 0x30"));
    // The firmware version read, answer included, and the reset line driven low.
    EXPECT_TRUE(has(" CH341StreamI2C index=0 write=9E89 read=1 -> ok 01"));
    // Direction 0x400 makes bit 10 an output, and data 0x8000FF has only bits 0 to 7 and 23 set,
    // so bit 10 is clear and the line goes low.
    EXPECT_TRUE(has(" CH341SetOutput index=0 enable=0x3 direction=0x400 data=0x8000FF"));
}

// One command line that must fail. The name becomes part of the GoogleTest test name, so it may
// hold only letters, digits and underscores and must be unique within the table.
struct Refusal {
    const char* name;
    std::string arguments;
    int exitCode;
    // A fragment looked for anywhere in standard error, not the whole line, so the wording around
    // it can change freely.
    std::string message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// The instantiated tests register under Cases/Cv1Refusal, which is why plain TESTs can use the
// suite name Cv1Refusal too without clashing over the fixture.
class Cv1Refusal : public ::testing::TestWithParam<Refusal> {};

// Standard output has to stay empty, so only runs that fail before printing anything fit here. A
// status that reports an answering bridge without a converter, or a --json status without a
// bridge, prints to both streams and has its own test.
TEST_P(Cv1Refusal, OneLineOnStandardErrorAndAnExitCode) {
    const CommandResult result = cv1(GetParam().arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_TRUE(isOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// The same fault can read differently by path: a silent sim: bridge gives "no bridge answers" on
// reset, while a silent usb-sim: one is reported as having stopped answering, with the USB reason
// in brackets.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cv1Refusal,
    ::testing::Values(Refusal{"MissingLibrary", "--bridge lib:/nonexistent status", 1, "no bridge answers"},
                      Refusal{"AbsentBridgeStatus", "--bridge sim:emulator,absent status", 1, "no bridge answers"},
                      Refusal{"AbsentBridgeReset", "--bridge sim:emulator,absent reset", 1, "no bridge answers"},
                      Refusal{"SilentBridgeReset", "--bridge sim:split,silent reset", 1, "no bridge answers"},
                      Refusal{"SilentUsbBridgeReset", "--bridge usb-sim:split,silent reset", 1,
                              "stopped answering (the device did not answer in time)"},
                      Refusal{"UnknownBridge", "--bridge i2c:0 status", 2, "unknown bridge 'i2c:0'"},
                      Refusal{"MalformedUsbPort", "--bridge usb:0 status", 2, "usb:BUS-PORT"},
                      Refusal{"AbsentUsbBridge", "--bridge usb-sim:split,absent status", 1,
                              "no CH341 bridge (USB 1A86:5512) is plugged in"},
                      Refusal{"UnwritableTrace", "--bridge sim:split --trace /nonexistent/dir/t.txt status", 2,
                              "cannot write /nonexistent/dir/t.txt: "},
                      Refusal{"UnwritableFlashFile", "--bridge sim:split,flash=/nonexistent/dir/f.bin status", 2,
                              "cannot write /nonexistent/dir/f.bin: "},
                      Refusal{"UnknownSimulatorWord", "--bridge sim:emulator,speed=9 status", 2,
                              "unknown simulator option 'speed=9'"},
                      Refusal{"UnknownOption", "--bridge sim:emulator status --yaml", 2, "--yaml"},
                      Refusal{"NoCommand", "--bridge sim:emulator", 2, "subcommand"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Whatever bridge stays silent, its reason ends with the way on.
TEST(Cv1Refusal, ASilentBridgeOnEitherPathPointsToTheDoctor) {
    // The third value is no silent bridge but one whose chip reports version 0x14; it has to end
    // in the same advice. Matching with ends_with, newline included, makes that advice the last
    // thing on the line.
    for (const char* bridge : {"sim:split,silent", "usb-sim:split,silent", "usb-sim:emulator,chip-version=0x14"}) {
        SCOPED_TRACE(bridge);
        const CommandResult result = cv1(std::string("--bridge ") + bridge + " status");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        EXPECT_TRUE(result.err.ends_with("; if it still does not answer, cv1 doctor checks it step by step\n"))
            << result.err;
    }
}

#if !defined(_WIN32)
// A device that takes no byte is found by the output check, before the
// flash is read: no progress, one line.
TEST(Cv1Refusal, AFileThatTakesNothingIsRefusedBeforeTheFlashIsRead) {
    // /dev/full can be opened, but writing to it fails for lack of space, so a check that merely
    // opens the output would miss it. The whole message is compared below, so any extra progress
    // text would fail the test.
    const CommandResult result = cv1("--bridge sim:split firmware read -o /dev/full");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(isOneLine(result.err)) << result.err;
    EXPECT_EQ(result.err, "cv1: cannot write /dev/full: No space left on device; choose another file, or a folder you "
                          "may write to\n");
}
#endif

// Compares the whole output, so nothing may be printed besides the name, the version and one
// newline.
TEST(Cv1Version, IsTheBuildsOwn) {
    const CommandResult result = cv1("--version");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, std::string("cv1 ") + CV1_TOOL_VERSION + "\n");
}

class Cv1FlashFile : public ::testing::Test {
protected:
    ScratchFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string path = (folder / "flash.bin").string();
};

// A missing flash file is made holding the stand-in firmware, or erased with
// blank-flash.
TEST_F(Cv1FlashFile, MissingFlashFileIsCreatedWithTheStandInFirmware) {
    for (const bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "blank-flash" : "default");
        // Both rounds share one path. Without this the second would find the file the first one
        // made, and blank-flash would not be tested on a missing file.
        std::filesystem::remove(path);
        const CommandResult result =
            cv1("--bridge " + quoted("sim:split,flash=" + path + (blank ? ",blank-flash" : "")) + " reset");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string text = readFile(path);
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        // 0x80000 is 524288 bytes, or 512 KiB, the same size the refusal of a wrongly sized file
        // names.
        ASSERT_EQ(bytes.size(), 0x80000u);
        if (blank) {
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; }));
        } else {
            EXPECT_TRUE(holdsOnlyStandInFirmware(bytes));
        }
    }
}

TEST_F(Cv1FlashFile, WronglySizedFlashFileIsRefusedAndUnchanged) {
    {
        // The inner block closes the stream before cv1 runs, so all 1000 bytes are on disk and the
        // size read is not that of a half-flushed file.
        std::ofstream out(path, std::ios::binary);
        out << std::string(1000, '\x5A');
    }
    const CommandResult result = cv1("--bridge " + quoted("sim:emulator,flash=" + path) + " status");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(isOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find("524288"), std::string::npos) << result.err;
    // The size must still be 1000: the file is neither padded to 524288 bytes nor replaced by a
    // new one.
    EXPECT_EQ(fs::file_size(path), 1000u);
}

// --bridge and --trace after the command, nested ones included, as before it.
TEST(Cv1Options, BridgeAndTraceAreTakenAfterTheCommand) {
    ScratchFolder folder;
    const std::string trace = (folder / "trace.txt").string();
    // The reference run has the same options in front of the command and no trace, so equal output
    // also shows that tracing adds nothing to standard output.
    const CommandResult before = cv1("--bridge sim:split status --json");
    const CommandResult after = cv1("status --json --bridge sim:split --trace " + quoted(trace));
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
    EXPECT_TRUE(fs::file_size(trace) > 0);
    // Here --bridge stands behind a command inside a command, so it has to be accepted two levels
    // below the program itself.
    const CommandResult nested = cv1("edid export --bridge sim:emulator");
    EXPECT_EQ(nested.exitCode, 0) << nested.err;
}

#ifndef _WIN32
// Without --bridge a Linux user gets the built-in USB bridge, not a vendor
// library nobody has there. This machine has no CH341 plugged in.
TEST(Cv1Options, WithoutBridgeLinuxUsesTheUsbBridge) {
    // The result depends on the machine: with a CH341 plugged in, the run could reach it and the
    // expected failure would not come.
    const CommandResult result = cv1("status");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("CH341 bridge"), std::string::npos) << result.err;
}
#endif

// The bridge answers, the converter does not: said as such, and not as a pass.
TEST(Cv1Status, ABridgeWithoutAConverterIsNoPass) {
    // Both streams are used: standard output reports what is known, here that the bridge answers,
    // while the one line on standard error gives the reason for exit code 1.
    const CommandResult result = cv1("--bridge sim:emulator,no-converter status");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("Bridge: answers"), std::string::npos) << result.out;
    EXPECT_TRUE(isOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find("the bridge answers but the converter does not"), std::string::npos) << result.err;
}

// Where no bridge answers a script still gets the object it parses, with
// every key it always has: nothing known in any of them but BridgeAnswers.
TEST(Cv1Status, JsonWithoutABridgeSaysSoWithTheUsualKeys) {
    // The key set is taken from a working run instead of being written out here, so a key added to
    // the status is covered without a change to this test.
    const nlohmann::json usual = nlohmann::json::parse(cv1("--bridge sim:emulator status --json").out);
    EXPECT_EQ(usual["BridgeAnswers"], true);
    for (const char* words : {"sim:emulator,absent", "sim:split,silent", "usb-sim:emulator,absent"}) {
        SCOPED_TRACE(words);
        const CommandResult result = cv1(std::string("--bridge ") + words + " status --json");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("no bridge answers"), std::string::npos) << result.err;
        const nlohmann::json status = nlohmann::json::parse(result.out);
        EXPECT_EQ(status["BridgeAnswers"], false);
        for (const auto& [key, value] : usual.items()) {
            // Has to come before status[key] and has to be an ASSERT: on a non-const object that
            // operator inserts a missing key as null, which would then pass the null check below.
            ASSERT_TRUE(status.contains(key)) << key;
            if (key != "BridgeAnswers") {
                EXPECT_TRUE(status[key].is_null()) << key;
            }
        }
        // With each usual key already found, equal sizes mean there are no additional ones either,
        // so the two key sets are the same.
        EXPECT_EQ(status.size(), usual.size());
    }
}

// A bridge that is plugged in but answers nothing is not sent to be plugged
// in: it is told so, and what to try. Over USB the bridge names its port and
// what stopped; a bridge that is not there is still asked to be plugged in.
TEST(Cv1Status, ASilentBridgeIsToldItIsPluggedIn) {
    // Holds bare pointers, so whatever they point to must outlive the loop; that is why the
    // library value is kept in a named string below.
    struct Case {
        const char* bridge;
        const char* said;
    };
    // Matters to the library row only; the other rows carry their words in the --bridge value.
    setEnvironment("CV1_SIM", "split,silent");
    const std::string library = "lib:" + std::string(CV1_SIM_LIBRARY);
    for (const Case& c : {Case{"sim:split,silent", "plugged in but does not answer"},
                          Case{library.c_str(), "plugged in but does not answer"},
                          Case{"usb-sim:split,silent", "at port 1-1 stopped answering"},
                          Case{"sim:split,absent", "check that the USB-I2C bridge is plugged in"}}) {
        SCOPED_TRACE(c.bridge);
        const CommandResult result = cv1("--bridge " + quoted(c.bridge) + " reset");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // Only the rows that expect "plugged in but" are held to naming the doctor here; the USB
        // row and the absent one skip this check.
        if (std::string(c.said).find("plugged in but") != std::string::npos) {
            EXPECT_NE(result.err.find("cv1 doctor"), std::string::npos) << result.err;
        }
    }
    setEnvironment("CV1_SIM", nullptr);
}

// A file a command is to write that cannot be written is refused before the
// converter hears anything, with the system's reason in the same words for
// every command, one converter or a line.
TEST(Cv1Output, AFileThatCannotBeWrittenIsRefusedBeforeTheConverterIsTouched) {
    ScratchFolder folder;
    std::ofstream(folder / "plain.txt") << "a file, not a folder";
    const std::string flash = (folder / "flash.bin").string();
    const std::string single = "--bridge " + quoted("sim:split,flash=" + flash);
    // A line is two bridges given in one command. It starts with the single bridge's option, so
    // flash.bin belongs to each of the six commands and one existence check serves them all.
    const std::string line = single + " --bridge " + quoted("sim:emulator,flash=" + (folder / "flash2.bin").string());
    // The parent of the target is an ordinary file, so opening it fails whatever rights the user
    // has, whereas a folder closed by permissions would still be open to root.
    const std::string target = (folder / "plain.txt" / "out.bin").string();
    std::vector<std::string> reasons;
    for (const std::string& command :
         {single + " firmware read -o " + quoted(target), single + " edid export -o " + quoted(target),
          single + " edid study --out 2 -o " + quoted(target), line + " firmware read -o " + quoted(target),
          line + " edid export -o " + quoted(target), line + " status --report " + quoted(target)}) {
        SCOPED_TRACE(command);
        const CommandResult result = cv1(command);
        EXPECT_EQ(result.exitCode, 2);
        // Making a simulated converter with a missing flash file creates that file, so its absence
        // shows that the command stopped before then.
        EXPECT_FALSE(fs::exists(flash)) << "the converter was reached";
        const std::size_t at = result.err.find("cannot write ");
        ASSERT_NE(at, std::string::npos) << result.err;
        // Cuts the system's reason out of the line: "cannot write PATH: Not a directory; ..."
        // gives ": Not a directory". Searching for a colon with a space passes over the colon of a
        // Windows drive letter. Without a semicolon the length becomes very large and substr takes
        // the rest of the text.
        const std::size_t reason = result.err.find(": ", at);
        ASSERT_NE(reason, std::string::npos) << result.err;
        reasons.push_back(result.err.substr(reason, result.err.find(';', reason) - reason));
    }
#ifdef _WIN32
    const char* systemReason = "No such file or directory";  // Windows has no "not a folder" for a path
#else
    const char* systemReason = "Not a directory";
#endif
    // The list cannot be empty here, since each round either adds a reason or leaves the test
    // through an ASSERT. Checking the first against the system's words and the others against the
    // first covers them all.
    EXPECT_NE(reasons.front().find(systemReason), std::string::npos) << reasons.front();
    for (const std::string& reason : reasons) EXPECT_EQ(reason, reasons.front());
    EXPECT_FALSE(fs::exists(folder / "plain.txt" / "out.bin"));
}

// cv1 doctor on both simulated paths: a healthy converter of either model
// passes every check; each fault word fails the check it belongs to, and
// none of those leaves the later checks able to run.
struct DoctorCase {
    const char* name;
    // Put behind both "sim:" and "usb-sim:", so a case may only use words that each of the two
    // accepts.
    const char* words;
    std::string failingCheck;  // empty: everything passes
};

// GoogleTest finds this through the argument's type, so it has to stay in the namespace of
// DoctorCase; elsewhere it would be passed over without an error.
void PrintTo(const DoctorCase& c, std::ostream* os) { *os << c.name; }

class Cv1Doctor : public ::testing::TestWithParam<DoctorCase> {};

TEST_P(Cv1Doctor, NamesTheFailingCheckOnBothPaths) {
    for (const std::string kind : {"sim:", "usb-sim:"}) {
        SCOPED_TRACE(kind);
        // A new folder for each round, so the trace size checked at the end cannot come from the
        // other path's run.
        ScratchFolder folder;
        const std::string trace = (folder / "trace.txt").string();
        const CommandResult result =
            cv1("doctor --json --bridge " + kind + GetParam().words + " --trace " + quoted(trace));
        const bool passes = GetParam().failingCheck.empty();
        EXPECT_EQ(result.exitCode, passes ? 0 : 1) << result.err;
        const auto report = nlohmann::json::parse(result.out);
        EXPECT_EQ(report["passed"], passes);
        const auto& checks = report["checks"];
        ASSERT_FALSE(checks.empty());
        std::vector<std::string> failed;
        for (const auto& check : checks) {
            if (check["result"] == "FAILED") {
                failed.push_back(check["check"]);
                EXPECT_FALSE(check["fix"].get<std::string>().empty()) << check.dump();
            }
        }
        // Compares the whole list, so a second failing check is as wrong as a missing one, and a
        // healthy case must have none.
        EXPECT_EQ(failed, passes ? std::vector<std::string>{} : std::vector<std::string>{GetParam().failingCheck});
        if (passes) {
            // A complete run has ten checks on either path; adding or dropping one in the doctor
            // means changing this number.
            EXPECT_EQ(checks.size(), 10u);
        } else {
            // The failing check must also be the last in the report, which shows that the doctor
            // stopped there and did not list checks it could not run.
            EXPECT_EQ(checks.back()["check"], GetParam().failingCheck) << checks.dump();
        }
        // Over USB a bridge that is not found, or whose chip fails its own
        // checks, is never opened as a bridge, so it has no calls to trace.
        const bool checkedBeforeOpening =
            GetParam().failingCheck == "bridge found" || GetParam().failingCheck == "the chip's version";
        // In the in-process simulator the trace must hold calls even when the bridge is absent;
        // only the USB path is excused, and only for those two checks.
        if (!checkedBeforeOpening || kind == "sim:") {
            EXPECT_GT(fs::file_size(trace), 0u);
        }
    }
}

// A leftover answer from an earlier session counts as healthy: stale-answer names no failing
// check, so all ten have to pass in spite of it.
INSTANTIATE_TEST_SUITE_P(
    Words, Cv1Doctor,
    ::testing::Values(DoctorCase{"HealthyEmulator", "emulator", ""}, DoctorCase{"HealthySplit", "split", ""},
                      DoctorCase{"AbsentBridge", "emulator,absent", "bridge found"},
                      DoctorCase{"SilentBridge", "split,silent", "the chip's version"},
                      DoctorCase{"NoConverter", "emulator,no-converter", "the converter acknowledges"},
                      DoctorCase{"PinsRefused", "split,pins-refused", "the reset line"},
                      DoctorCase{"AnswerLeftByAnEarlierSession", "emulator,stale-answer", ""}),
    [](const ::testing::TestParamInfo<DoctorCase>& info) { return std::string(info.param.name); });

TEST(Cv1Doctor, TextHasOneLinePerCheckAndTheFixOnTheFailingOne) {
    const CommandResult result = cv1("doctor --bridge usb-sim:emulator,no-converter");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("ok: the chip's version: 0x30\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("FAILED: the converter acknowledges: nothing acknowledges at I2C address 0x9E at 100 "
                              "kHz. Fix: check that the converter is powered"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("version registers"), std::string::npos) << "later checks cannot run";
    // A wrong --speed is the user's mistake and gives 2, unlike the 1 of a check that failed.
    EXPECT_EQ(cv1("doctor --speed 4 --bridge sim:split").exitCode, 2);
}

TEST(Cv1Help, EveryLevelAnswersHelp) {
    // Each level is paired with a word its own help must contain, so a subcommand that printed
    // only the program's general help would not pass by its exit code alone.
    const std::pair<const char*, const char*> levels[] = {
        {"--help", "--bridge"}, {"status --help", "--json"}, {"reset --help", "reset line"}};
    for (const auto& [arguments, mention] : levels) {
        const CommandResult result = cv1(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments;
        EXPECT_NE(result.out.find(mention), std::string::npos) << arguments << result.out;
    }
}

}  // namespace
}  // namespace cv1::test
