// A line of simulated converters of both models with different faults: each
// unit's result and message, the others unaffected, the table, the JSON report
// and the exit codes through cv1 itself; a stop asked for mid-line, driven
// in-process, leaves no converter between erase and program.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stop_token>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "cli/line_command.h"
#include "cli/line_display.h"
#include "cli/line_report.h"
#include "cli/progress_meter.h"
#include "cli/terminal_columns.h"
#include "cli/update_unit.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "hex_writer.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stand_in_flash.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Outcome = DeviceResult::Outcome;

// One argument for the shell (std::quoted would be found for a std::string).
std::string arg(const std::string& text) { return cv1::test::quoted(text); }

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool untouched(const fs::path& flash) {
    if (!fs::exists(flash)) return true;
    return holdsOnlyStandInFirmware(readBytes(flash));
}

// The firmware file and the flash files of up to five units.
class Line : public ::testing::Test {
protected:
    std::string flash(int unit) const { return (folder / ("flash" + std::to_string(unit) + ".bin")).string(); }
    // The image `model` would hold after an update, as its flash file shows it.
    bool holdsImage(int unit, Model model) const {
        const firmware::FirmwareImage image = firmware::BuildFirmwareImage(hexText, model);
        const Bytes bytes = readBytes(flash(unit));
        return bytes.size() >= image.size() && std::equal(image.begin(), image.end(), bytes.begin());
    }

    ScratchFolder folder;
    Bytes data = patternBytes(0x8000, 7);
    // The code bank below the data erased and closed at 0xFFFF by its CRC-8,
    // 0x66, so that a "DP Split" starts it too.
    std::string hexText = HexWriter("\n").block(0x10000, data, 32).linear(0).data(0xFFFF, {0x66}).end().text();
    std::string hexPath = [this] {
        const std::string path = (folder / "fw.hex").string();
        std::ofstream(path, std::ios::binary) << hexText;
        return path;
    }();
};

// ---- through cv1 ----

struct UnitExpectation {
    std::string words;  // the sim: words; ",flash=FILE" is added
    std::string result;
    std::string message;  // a part of the unit's message
};

struct LineScenario {
    std::string name;
    std::string command;  // {hex} is the firmware file, {out} a file in the folder
    std::vector<UnitExpectation> units;
    int exitCode;
};

// Names the scenario in test listings instead of dumping its bytes.
void PrintTo(const LineScenario& scenario, std::ostream* os) { *os << scenario.name; }

std::string replaced(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

class LineScenarios : public Line, public ::testing::WithParamInterface<LineScenario> {};

TEST_P(LineScenarios, EachUnitEndsOnItsOwn) {
    const LineScenario& scenario = GetParam();
    std::string bridges;
    for (std::size_t i = 0; i < scenario.units.size(); ++i)
        bridges += " --bridge " + arg("sim:" + scenario.units[i].words + ",flash=" + flash(static_cast<int>(i)));
    const std::string report = (folder / "report.json").string();
    std::string command = replaced(scenario.command, "{hex}", arg(hexPath));
    command = replaced(command, "{out}", arg((folder / "out.bin").string()));
    const CommandResult result =
        runCommand(arg(CV1_EXECUTABLE) + bridges + " " + command + " --report " + arg(report));
    ASSERT_EQ(result.exitCode, scenario.exitCode) << result.out << result.err;

    std::ifstream in(report);
    const nlohmann::json json = nlohmann::json::parse(in);
    EXPECT_EQ(json["tool"], "cv1");
    EXPECT_FALSE(json["toolVersion"].get<std::string>().empty());
    ASSERT_EQ(json["units"].size(), scenario.units.size());
    // The table follows whatever the units wrote, from its heading on.
    const std::size_t heading = result.out.find("unit  ");
    ASSERT_NE(heading, std::string::npos) << result.out;
    std::istringstream table(result.out.substr(heading));
    std::string line;
    std::getline(table, line);
    for (std::size_t i = 0; i < scenario.units.size(); ++i) {
        const UnitExpectation& expected = scenario.units[i];
        const nlohmann::json& unit = json["units"][i];
        SCOPED_TRACE(expected.words);
        EXPECT_EQ(unit["unit"].get<std::string>().rfind("sim:" + expected.words, 0), 0u);
        EXPECT_EQ(unit["result"], expected.result);
        EXPECT_NE(unit["message"].get<std::string>().find(expected.message), std::string::npos) << unit["message"];
        // A unit that connected and did its work shows the simulated firmware's
        // version as the window's caption does (doctor makes its own checks).
        if (expected.result == "ok" && scenario.command != "doctor") {
            EXPECT_EQ(unit["versionBefore"], expected.words.starts_with("split") ? "V105" : "V01.02.0A.00.00.");
        }
        // The table carries the same unit, result and message, in the same order.
        ASSERT_TRUE(std::getline(table, line));
        EXPECT_NE(line.find(expected.result), std::string::npos) << line;
        EXPECT_NE(line.find(expected.message), std::string::npos) << line;
    }
    // The exit code is 0 exactly when every unit succeeded.
    const bool allOk = std::all_of(scenario.units.begin(), scenario.units.end(),
                                   [](const UnitExpectation& unit) { return unit.result == "ok"; });
    EXPECT_EQ(scenario.exitCode == 0, allOk);
}

const char* const Failed = "Upgrade failed！！！";
const char* const NoBridge = "no bridge answers";

INSTANTIATE_TEST_SUITE_P(
    Cv1, LineScenarios,
    ::testing::Values(
        LineScenario{"UpdateWithFaults",
                     "firmware update {hex} --yes",
                     {{"emulator", "ok", "Upgrade completed."},
                      {"emulator,flip=0x100:3", "FAILED", Failed},
                      {"emulator,unplug-after=2000", "FAILED", Failed},
                      {"emulator,absent", "FAILED", NoBridge}},
                     1},
        LineScenario{"UpdateSplitsWithFaults",
                     "firmware update {hex} --yes",
                     {{"split", "ok", "Upgrade completed."},
                      {"split,unplug-after=2000", "FAILED", Failed},
                      {"split,power-cut-after=2000", "FAILED", "stopped answering during programming"}},
                     1},
        // A firmware file is for one model: a line of both is refused it,
        // whichever unit fails to connect, until --model says which.
        LineScenario{"UpdateBothModelsUnnamed",
                     "firmware update {hex} --yes",
                     {{"emulator", "FAILED", "both models"},
                      {"split", "FAILED", "both models"},
                      {"split,absent", "FAILED", NoBridge}},
                     2},
        // A model the converter does not report is the operator's input to
        // change, as for one converter: exit 2, the other unit updated.
        LineScenario{"UpdateModelMismatch",
                     "firmware update {hex} --model split --yes",
                     {{"split", "ok", "Upgrade completed."}, {"emulator", "FAILED", "add --force"}},
                     2},
        LineScenario{"UpdateAllGood", "firmware update {hex} --yes", {{"emulator", "ok", ""}, {"emulator", "ok", ""}}, 0},
        LineScenario{"StatusOneAbsent", "status", {{"emulator", "ok", ""}, {"split", "ok", ""}, {"split,absent", "FAILED", NoBridge}}, 1},
        LineScenario{"StatusConverterSilent", "status", {{"split,no-converter", "FAILED", "0x9E"}, {"emulator", "ok", ""}}, 1},
        LineScenario{"Reset", "reset", {{"emulator", "ok", ""}, {"split", "ok", ""}}, 0},
        LineScenario{"FlashRead", "firmware read -o {out}", {{"emulator", "ok", ""}, {"split,unplug-after=40", "FAILED", "went away"}}, 1},
        LineScenario{"EdidSet", "edid set 1920x1080@60", {{"emulator,edid-never-ready", "FAILED", "was not written"}, {"split", "ok", "EDID OK"}}, 1},
        LineScenario{"EdidExport", "edid export -o {out}", {{"emulator", "ok", ""}, {"split", "ok", ""}}, 0},
        LineScenario{"Doctor", "doctor", {{"emulator,no-converter", "FAILED", "Fix: "}, {"split", "ok", ""}}, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(Line, UpdateProgramsTheGoodUnitsAndLeavesNoOtherTouched) {
    const CommandResult result =
        runCommand(arg(CV1_EXECUTABLE) + " --bridge " + arg("sim:emulator,flash=" + flash(0)) + " --bridge " +
                   arg("sim:emulator,flash=" + flash(1)) + " --bridge " + arg("sim:emulator,absent,flash=" + flash(2)) +
                   " firmware update " + arg(hexPath) + " --yes");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(holdsImage(0, Model::Emulator));
    EXPECT_TRUE(holdsImage(1, Model::Emulator));
    EXPECT_TRUE(untouched(flash(2)));
}

// One file on a line of both models: nothing is flashed until --model names
// one, and then only the converters of that model.
TEST_F(Line, OneFileUpdatesOneModelOnly) {
    const std::string bridges = " --bridge " + arg("sim:emulator,flash=" + flash(0)) + " --bridge " +
                                arg("sim:split,flash=" + flash(1)) + " firmware update " + arg(hexPath) + " --yes";
    const CommandResult unnamed = runCommand(arg(CV1_EXECUTABLE) + bridges);
    EXPECT_EQ(unnamed.exitCode, 2) << unnamed.err;
    EXPECT_TRUE(untouched(flash(0)));
    EXPECT_TRUE(untouched(flash(1)));
    for (const auto& [word, updated, model] : {std::tuple{"split", 1, Model::Split}, std::tuple{"emulator", 0, Model::Emulator}}) {
        SCOPED_TRACE(word);
        fs::remove(flash(0));
        fs::remove(flash(1));
        const CommandResult named = runCommand(arg(CV1_EXECUTABLE) + bridges + " --model " + word);
        EXPECT_EQ(named.exitCode, 2) << named.err;  // the other model's converter is refused
        EXPECT_TRUE(holdsImage(updated, model));
        EXPECT_TRUE(untouched(flash(1 - updated)));
    }
}

// Into a log each phase of a unit is a line as it begins: the update's
// "Verifying" on its own, where the window shows its caption before the
// read-back's first share, a flash read's "Reading flash" with its first share.
TEST_F(Line, ALogShowsEachPhaseOfAUnitThenItsTenths) {
    const auto tenths = [](const std::string& caption) {
        std::vector<std::string> lines;
        for (int percent = 0; percent <= 100; percent += 10)
            lines.push_back(caption + " " + std::to_string(percent) + "%");
        return lines;
    };
    struct Case {
        std::string command;
        std::vector<std::string> phases;  // after the converter was found
    };
    std::vector<std::string> update = tenths("Upgrade by");
    update.push_back("Verifying");
    for (const std::string& line : tenths("Verifying")) update.push_back(line);
    const Case cases[] = {{"firmware update " + arg(hexPath) + " --yes", update},
                          {"firmware read -o " + arg((folder / "read.bin").string()), tenths("Reading flash")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string unit = "sim:emulator,flash=" + flash(0);
        const CommandResult result = runCommand(arg(CV1_EXECUTABLE) + " --bridge " + arg(unit) + " --bridge " +
                                                arg("sim:emulator,flash=" + flash(1)) + " " + c.command);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string found = unit + "  DP Emulator  V01.02.0A.00.00.  ";
        std::vector<std::string> phases;
        std::istringstream lines(result.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(found, 0) == 0 && line.find("ok: ") == std::string::npos && line != found + "Connecting")
                phases.push_back(line.substr(found.size()));
        }
        EXPECT_EQ(phases, c.phases) << result.err;
    }
}

TEST_F(Line, ReportNamesTheFileItsSizeAndChecksum) {
    const std::string report = (folder / "report.json").string();
    const CommandResult result =
        runCommand(arg(CV1_EXECUTABLE) + " --bridge sim:emulator --bridge sim:emulator,flash=" + arg(flash(1)) +
                   " firmware update " +
                   arg(hexPath) + " --yes --report " + arg(report));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::ifstream in(report);
    const nlohmann::json json = nlohmann::json::parse(in);
    EXPECT_EQ(json["command"], "firmware update");
    EXPECT_EQ(json["file"]["name"], hexPath);
    EXPECT_EQ(json["file"]["size"], hexText.size());
    // The CRC-32 of "123456789" is CBF43926; of the file, whatever it is, 8 hex digits.
    EXPECT_EQ(json["file"]["crc32"].get<std::string>().size(), 8u);
    EXPECT_EQ(cli::describeLineFile("check", std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'})
                  .crc32,
              0xCBF43926u);
}

// Each unit of a line waits at the gate until every unit has told its model;
// a stop lets a waiting unit go without them (a unit never started tells
// nothing).
TEST(LineModelGate, WaitsForEveryUnitOrAStop) {
    cli::LineModels models;
    std::stop_source stop;
    std::optional<std::set<Model>> first;
    std::thread waiting([&] { first = models.reportAndWait(2, Model::Split, stop.get_token()); });
    const auto second = models.reportAndWait(2, Model::Emulator, stop.get_token());
    waiting.join();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, (std::set<Model>{Model::Split, Model::Emulator}));
    EXPECT_EQ(*second, *first);

    cli::LineModels stopped;
    stop.request_stop();
    EXPECT_FALSE(stopped.reportAndWait(2, std::nullopt, stop.get_token()));
}

// Input that cannot be used is refused with exit 2 before any converter is
// touched, and no table is printed.
TEST_F(Line, InputIsRefusedBeforeAnyUnitIsTouched) {
    const std::string small = (folder / "small.hex").string();
    std::ofstream(small, std::ios::binary) << HexWriter("\n").block(0x10000, patternBytes(0x100), 32).end().text();
    const std::string bridges = " --bridge " + arg("sim:emulator,flash=" + flash(0)) + " --bridge " +
                                arg("sim:split,flash=" + flash(1));
    for (const std::string& command :
         {"firmware update " + arg(small) + " --yes", "firmware update " + arg((folder / "none.hex").string()) + " --yes",
          "firmware update " + arg(hexPath), std::string("edid export"), std::string("status --json")}) {
        SCOPED_TRACE(command);
        const CommandResult result = runCommand(arg(CV1_EXECUTABLE) + bridges + " " + command);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(fs::exists(flash(0)));
        EXPECT_FALSE(fs::exists(flash(1)));
    }
    const CommandResult single = runCommand(arg(CV1_EXECUTABLE) + " --bridge sim:emulator status --report " +
                                            arg((folder / "report.json").string()));
    EXPECT_EQ(single.exitCode, 2) << "a report is for a line; one converter's output stays as it is";
    const CommandResult twice =
        runCommand(arg(CV1_EXECUTABLE) + " --bridge sim:emulator --bridge sim:emulator status");
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_NE(twice.err.find("named twice"), std::string::npos) << twice.err;
}

// ---- the display and the unit's files ----

cli::UnitRecord record(const std::string& unit, const std::string& phase, std::int32_t percent) {
    cli::UnitRecord r;
    r.unit = unit;
    r.model = "DP Split";
    r.versionBefore = "V105";
    r.phase = phase;
    r.percent = percent;
    return r;
}

std::string written(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(LineDisplay, TerminalRedrawsEveryUnitInPlace) {
    std::FILE* out = std::tmpfile();
    cli::TerminalLineDisplay display(out, [] { return std::optional<std::size_t>(); });
    display.show({record("usb:1-1", "Upgrade by", 5), record("usb:1-2", "Connecting", -1)}, 0);
    display.show({record("usb:1-1", "Upgrade by", 6), record("usb:1-2", "Connecting", -1)}, 0);
    EXPECT_EQ(written(out),
              "\rusb:1-1  DP Split  V105  Upgrade by 5%\x1b[K\nusb:1-2  DP Split  V105  Connecting\x1b[K\n"
              "\x1b[2A\rusb:1-1  DP Split  V105  Upgrade by 6%\x1b[K\nusb:1-2  DP Split  V105  Connecting\x1b[K\n");
    std::fclose(out);
}

// A row wider than the terminal would wrap onto a second line, and going
// back up by one line a row would land below the first row: every row is
// cut short of the width, whole characters only, whatever the width.
TEST(LineDisplay, RowsAreCutShortOfTheTerminalsWidthSoTheRedrawStaysInPlace) {
    for (const std::size_t columns : {80u, 30u, 12u, 1u}) {
        SCOPED_TRACE(columns);
        std::FILE* out = std::tmpfile();
        cli::TerminalLineDisplay display(out, [columns] { return std::optional<std::size_t>(columns); });
        cli::UnitRecord failed = record("sim:split,flash=/a/long/path/to/flash0.bin", "Verifying", 100);
        failed.ended = true;
        failed.result = Outcome::Failed;
        failed.message = "固件 Upgrade failed！！！ and a long reason that runs far past any terminal's width";
        for (int redraw = 0; redraw < 3; ++redraw)
            display.show({failed, record("usb:1-2", "Connecting", -1), record("usb:1-3", "Erasing", 40)}, 0);
        const std::string text = written(out);
        // Each redraw goes back up exactly the three rows it drew.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
        std::size_t ups = 0;
        for (std::size_t at = text.find("\x1b[3A"); at != std::string::npos; at = text.find("\x1b[3A", at + 1)) ++ups;
        EXPECT_EQ(ups, 2u);
        std::istringstream rows(text);
        for (std::string row; std::getline(rows, row);) {
            for (const char* control : {"\x1b[3A", "\x1b[K", "\r"})
                for (std::size_t at; (at = row.find(control)) != std::string::npos;) row.erase(at, std::strlen(control));
            EXPECT_LE(cli::columnsOf(row), std::max<std::size_t>(columns - 1, 1)) << row;
        }
        std::fclose(out);
    }
}

TEST(TerminalColumns, WideCharactersTakeTwoAndNoneIsCutInHalf) {
    struct Case {
        std::string text;
        std::size_t columns;
        std::string fitted;
        std::size_t columnsOfText;
    };
    for (const Case& c : std::vector<Case>{
             {"Upgrade failed", 7, "Upgrade", 14},
             {"Prüfung", 3, "Prü", 7},           // two bytes, one column
             {"固件 ok", 3, "固", 7},            // a wide character that would stick out stays out
             {"固件 ok", 4, "固件", 7},
             {"failed！！！", 8, "failed！", 12},  // full-width marks
             {"e\u0301x", 1, "e\u0301", 2},    // a combining mark goes with its letter
             {"\xFF\xFE" "ab", 3, "\xFF\xFE" "a", 4},  // bytes that are not UTF-8 count one each
             {"short", 80, "short", 5},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cli::fitToColumns(c.text, c.columns), c.fitted);
        EXPECT_EQ(cli::columnsOf(c.text), c.columnsOfText);
    }
}

// What a display that holds its first drawing until it is let go, as a slow
// console would, has drawn; it outlives the display, which the drawing
// thread owns.
class SlowDrawings {
public:
    void draw(const std::vector<cli::UnitRecord>& records) {
        std::unique_lock lock(mutex_);
        drawn_.push_back(records.front().percent);
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void waitForDrawings(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return drawn_.size() >= count; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::int32_t> drawn() {
        std::lock_guard lock(mutex_);
        return drawn_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::vector<std::int32_t> drawn_;
};

class SlowDisplay final : public cli::LineDisplay {
public:
    explicit SlowDisplay(SlowDrawings& drawings) : drawings_(drawings) {}
    void show(const std::vector<cli::UnitRecord>& records, std::size_t) override { drawings_.draw(records); }

private:
    SlowDrawings& drawings_;
};

// The units never wait for their output: while the drawing is held, every
// change is taken at once; on a terminal only the newest is drawn next, in a
// log every one of them in order, and the end draws what is still waiting.
TEST(DrawingThread, UnitsDoNotWaitForASlowDisplayAndTheLastChangeIsDrawn) {
    using Redraw = cli::DrawingThread::Redraw;
    for (const Redraw redraw : {Redraw::Latest, Redraw::Every}) {
        SlowDrawings display;
        {
            cli::DrawingThread thread(std::make_unique<SlowDisplay>(display), redraw, std::chrono::milliseconds(0));
            thread.show({record("usb:1-1", "Upgrade by", 1)}, 0);
            display.waitForDrawings(1);
            // The first drawing is held: these return all the same.
            for (std::int32_t percent = 2; percent <= 50; ++percent)
                thread.show({record("usb:1-1", "Upgrade by", percent)}, 0);
            display.release();
        }
        const std::vector<std::int32_t> drawn = display.drawn();
        if (redraw == Redraw::Latest) {
            EXPECT_EQ(drawn, (std::vector<std::int32_t>{1, 50}));
        } else {
            ASSERT_EQ(drawn.size(), 50u);
            for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], static_cast<std::int32_t>(i + 1));
        }
    }
}

// A single converter's meter on a terminal is drawn on the worker's thread:
// at most once an interval, but a new caption, the end of the way and the
// share last given before the meter ends are always drawn.
TEST(ProgressMeter, RedrawsAtMostOnceAnIntervalAndNeverLosesTheLastShare) {
    std::FILE* out = std::tmpfile();
    auto now = std::chrono::steady_clock::time_point{};
    {
        cli::ProgressMeter meter(out, true, [] { return std::optional<std::size_t>(); }, [&now] { return now; });
        for (std::int32_t percent = 0; percent <= 49; ++percent) meter.ShowProgress("Upgrade by", percent);
        now += cli::ProgressMeter::RedrawInterval;
        for (std::int32_t percent = 50; percent <= 98; ++percent) meter.ShowProgress("Upgrade by", percent);
        meter.ShowProgress("Upgrade by", 100);
        meter.ShowProgress("Verifying", 3);
        meter.ShowProgress("Verifying", 7);
    }
    const std::string text = written(out);
    std::vector<std::string> drawn;
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
        drawn.push_back(text.substr(at + 1, text.find("\x1b[K", at) - at - 1));
    const std::vector<std::string> expected{"Upgrade by   0%", "Upgrade by  50%", "Upgrade by 100%", "Verifying   3%",
                                            "Verifying   7%"};
    ASSERT_EQ(drawn.size(), expected.size()) << text;
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i].substr(0, expected[i].size()), expected[i]);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "one line per caption";
    std::fclose(out);
}

TEST(LineDisplay, LogGetsALinePerEventAndEveryTenthOfTheWay) {
    std::FILE* out = std::tmpfile();
    cli::PlainLineDisplay display(out);
    for (const std::int32_t percent : {0, 3, 9, 10, 11}) display.show({record("usb:1-1", "Verifying", percent)}, 0);
    cli::UnitRecord ended = record("usb:1-1", "Verifying", 100);
    ended.ended = true;
    ended.result = Outcome::Failed;
    ended.message = "Upgrade failed";
    display.show({ended}, 0);
    EXPECT_EQ(written(out),
              "usb:1-1  DP Split  V105  Verifying 0%\n"
              "usb:1-1  DP Split  V105  Verifying 10%\n"
              "usb:1-1  DP Split  V105  FAILED: Upgrade failed\n");
    std::fclose(out);
}

// The converter's own texts end in full-width marks, two columns each on a
// terminal; the table's columns stay in line.
TEST(LineTable, ColumnsLineUpPastFullWidthText) {
    cli::UnitRecord failed = record("usb:1-1", "Verifying", 100);
    failed.ended = true;
    failed.result = Outcome::Failed;
    failed.message = "Upgrade failed！！！";
    cli::UnitRecord done = record("usb:1-2", "Verifying", 100);
    done.ended = true;
    done.result = Outcome::Succeeded;
    done.message = "Upgrade completed.";
    std::stringstream table;
    cli::printLineTable(table, {failed, done});
    std::vector<std::size_t> secondsAt;
    for (std::string line; std::getline(table, line);) {
        // Columns as a terminal counts them: each full-width mark (3 bytes) takes 2.
        std::size_t marks = 0;
        for (std::size_t at = line.find("！"); at != std::string::npos; at = line.find("！", at + 1)) ++marks;
        const std::size_t lastGap = line.rfind("  ");
        ASSERT_NE(lastGap, std::string::npos) << line;
        secondsAt.push_back(lastGap - marks);
    }
    ASSERT_EQ(secondsAt.size(), 3u);
    EXPECT_EQ(secondsAt[1], secondsAt[0]);
    EXPECT_EQ(secondsAt[2], secondsAt[0]);
}

// One long reason does not widen every row: the short rows keep their
// seconds where the short messages end, and the long one runs on in its own row.
TEST(LineTable, ALongMessageDoesNotPadTheOthers) {
    cli::UnitRecord done = record("usb:1-1", "Verifying", 100);
    done.ended = true;
    done.result = Outcome::Succeeded;
    done.message = "Upgrade completed.";
    cli::UnitRecord failed = done;
    failed.unit = "usb:1-2";
    failed.result = Outcome::Failed;
    failed.message = std::string(170, 'x');
    std::stringstream table;
    cli::printLineTable(table, {done, failed});
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].find("0.0"), lines[0].find("seconds"));
    EXPECT_LT(lines[1].size(), 120u) << lines[1];
    EXPECT_NE(lines[2].find(failed.message + "  0.0"), std::string::npos) << lines[2];
}

TEST(LineUnits, AFileOfTheLineGetsTheUnitsName) {
    EXPECT_EQ(cli::unitFilePath("/x/backup.bin", {parseBridgeChoice("usb:1-4.2")}), "/x/backup-usb_1-4.2.bin");
    EXPECT_EQ(cli::unitFilePath("edid.txt", {parseBridgeChoice("vendor:3")}), "edid-vendor_3.txt");
}

// ---- in-process, with the stop injected ----

class SilentDisplay final : public cli::LineDisplay {
public:
    void show(const std::vector<cli::UnitRecord>&, std::size_t) override {}
};

// Asks for the stop as soon as the first unit is programming.
class StopOnProgramming final : public cli::LineDisplay {
public:
    explicit StopOnProgramming(std::stop_source& stop) : stop_(stop) {}
    void show(const std::vector<cli::UnitRecord>& records, std::size_t changed) override {
        const cli::UnitRecord& record = records[changed];
        if (changed == 0 && record.phase == firmware::ProgrammingCaption && record.percent > 0) stop_.request_stop();
    }

private:
    std::stop_source& stop_;
};

class LineStop : public Line {
protected:
    cli::GlobalOptions options() const {
        cli::GlobalOptions global;
        global.bridgeValues = {"sim:emulator,flash=" + flash(0), "sim:split,flash=" + flash(1),
                              "sim:emulator,flash=" + flash(2)};
        for (const std::string& text : global.bridgeValues) global.bridges.push_back(parseBridgeChoice(text));
        global.bridge = global.bridges.front();
        return global;
    }
    firmware::PreparedUpdate update{hexText, static_cast<std::uint32_t>(hexText.size())};
};

TEST_F(LineStop, UnitsNotStartedWhenStoppedFirst) {
    const cli::GlobalOptions global = options();
    std::stop_source stop;
    stop.request_stop();
    SilentDisplay display;
    const auto records = cli::runLineUnits(
        global,
        [&](const cli::LineUnit& unit, cli::UnitProgress& progress, const std::stop_token& token) {
            return cli::unitWork(global, cli::updateTask(update, hexPath))(unit, progress, token);
        },
        display, stop.get_token());
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].result, Outcome::NotStarted);
        EXPECT_FALSE(records[i].message.empty());
        EXPECT_TRUE(untouched(flash(i)));
    }
}

// The first unit is programming when the stop comes; the others have begun
// their work but are held until then. The first runs to its verified end,
// the others never open their flash.
TEST_F(LineStop, AnUpdateUnderWayRunsToItsEnd) {
    const cli::GlobalOptions global = options();
    std::stop_source stop;
    StopOnProgramming display(stop);
    std::latch othersBegun(2);
    std::mutex mutex;
    std::condition_variable_any stopped;
    const auto records = cli::runLineUnits(
        global,
        [&](const cli::LineUnit& unit, cli::UnitProgress& progress, const std::stop_token& token) {
            if (unit.bridge.text == global.bridgeValues.front()) {
                othersBegun.wait();
            } else {
                othersBegun.count_down();
                std::unique_lock lock(mutex);
                stopped.wait(lock, token, [] { return false; });
            }
            return cli::unitWork(global, cli::updateTask(update, hexPath))(unit, progress, token);
        },
        display, stop.get_token());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].result, Outcome::Succeeded) << records[0].message;
    EXPECT_EQ(records[0].message, firmware::CompletedText);
    EXPECT_TRUE(holdsImage(0, Model::Emulator));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(records[i].result, Outcome::Stopped) << records[i].message;
        EXPECT_EQ(records[i].message, firmware::UpdateStoppedText);
        EXPECT_TRUE(untouched(flash(i)));
    }
}

}  // namespace
}  // namespace cv1::test
