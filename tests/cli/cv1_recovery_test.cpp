// An update cut short by the converter's power, in every phase, on both
// models and both simulated paths: cv1 never reports it as a success; after
// the power comes back (a new run over the same flash file) it says what the
// converter runs; a second update brings it back verified and its firmware
// runs again. Also a line's table before and after such a unit is updated.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "hex_writer.h"
#include "cv1_program.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t crc8(const Bytes& bytes, std::size_t count) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x31 : crc << 1);
    }
    return crc;
}

// Firmware the converter's boot loader starts: a "DP Emulator" image gets
// its check value from the update; a "DP Split" file carries it at 0xFFFF,
// the end of its 64 KiB code bank, which it fills.
std::string firmwareHex(const std::string& model) {
    if (model == "emulator") return HexWriter().block(0, patternBytes(0x9000, 51), 32).end().text();
    Bytes bank = patternBytes(0x10000, 52);
    bank.back() = crc8(bank, bank.size() - 1);
    return HexWriter().block(0, bank, 32).end().text();
}

enum class Cut { Opening, Erase, EarlyPage, MiddlePage, LastPage, Verify, BlankCheck };

const char* cutName(Cut cut) {
    switch (cut) {
        case Cut::Opening: return "opening";
        case Cut::Erase: return "erase";
        case Cut::EarlyPage: return "early page";
        case Cut::MiddlePage: return "middle page";
        case Cut::LastPage: return "last page";
        case Cut::Verify: return "verify";
        case Cut::BlankCheck: return "blank check";
    }
    return "?";
}

// The I2C transactions of a cv1 run, numbered from 1 as the simulator's
// power-cut-after=N counts them, from its trace file.
std::vector<std::string> tracedWrites(const std::string& traceFile) {
    std::ifstream in(traceFile);
    std::vector<std::string> writes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" CH341StreamI2C ") == std::string::npos && line.find(" queueStreamI2C ") == std::string::npos)
            continue;
        const auto at = line.find("write=") + 6;
        std::string write = line.substr(at, line.find(' ', at) - at);
        if (line.find(" read=32") != std::string::npos) write += "/32";
        writes.push_back(write);
    }
    return writes;
}

// Where each cut falls in a healthy update: the number of the first
// transaction the converter no longer answers.
std::map<Cut, std::size_t> cutsOf(const std::vector<std::string>& writes, std::size_t imageBytes) {
    std::vector<std::size_t> opens, erases, data, chunks;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const std::string& w = writes[i];
        if (w == "9E5EC1") opens.push_back(i + 1);
        if (w == "9E5A01") erases.push_back(i + 1);
        if (w.rfind("9E59", 0) == 0 && w.size() > 6) data.push_back(i + 1);
        if (w == "9E5F20/32") chunks.push_back(i + 1);
    }
    if (opens.empty() || erases.empty() || data.empty() || chunks.size() < imageBytes / 32)
        throw std::logic_error("the healthy update's trace lacks a phase");
    std::map<Cut, std::size_t> cuts{{Cut::Opening, opens.front() - 1},
                                    {Cut::Erase, erases[erases.size() / 2]},
                                    {Cut::EarlyPage, data[1]},
                                    {Cut::MiddlePage, data[data.size() / 2]},
                                    {Cut::LastPage, data.back()},
                                    {Cut::Verify, chunks[imageBytes / 32 / 2]}};
    if (chunks.size() > imageBytes / 32) cuts[Cut::BlankCheck] = chunks[(imageBytes / 32 + chunks.size()) / 2];
    return cuts;
}

struct Row {
    std::string path;   // "sim" or "usb-sim"
    std::string model;  // "split" or "emulator"
    Cut cut;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name = info.param.path + "_" + info.param.model + "_" + cutName(info.param.cut);
    for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
    return name;
}

class Recovery : public ::testing::TestWithParam<Row> {
protected:
    std::string bridge(const std::string& flash, const std::string& more = "") const {
        return "--bridge " + quoted(GetParam().path + ":" + GetParam().model + ",flash=" + flash + more);
    }
    std::string update(const std::string& hex) const {
        return "firmware update " + quoted(hex) + " --model " + GetParam().model + " --yes";
    }
    nlohmann::json status(const std::string& flash) const {
        const CommandResult result = cv1(bridge(flash) + " status --json");
        return nlohmann::json::parse(result.out);
    }

    ScratchFolder folder;
};

TEST_P(Recovery, ACutUpdateIsNoSuccessAndASecondOneBringsTheFirmwareBack) {
    const Row& row = GetParam();
    const std::string hex = (folder / "fw.hex").string();
    std::ofstream(hex, std::ios::binary) << firmwareHex(row.model);
    const std::size_t imageBytes = 0x10000;

    // Where the phases fall, from a healthy update on a converter of its own.
    const std::string trace = (folder / "trace.txt").string();
    const CommandResult healthy =
        cv1(bridge((folder / "healthy.bin").string()) + " --trace " + quoted(trace) + " " + update(hex));
    ASSERT_EQ(healthy.exitCode, 0) << healthy.err;
    const std::map<Cut, std::size_t> cuts = cutsOf(tracedWrites(trace), imageBytes);
    if (!cuts.contains(row.cut)) GTEST_SKIP() << "no " << cutName(row.cut) << " in this model's update";

    // The converter runs the file's firmware before the update that is cut.
    const std::string flash = (folder / "flash.bin").string();
    ASSERT_EQ(cv1(bridge(flash) + " " + update(hex)).exitCode, 0);
    const CommandResult cut = cv1(bridge(flash, ",power-cut-after=" + std::to_string(cuts.at(row.cut) - 1)) + " " + update(hex));
    EXPECT_EQ(cut.exitCode, 1) << cut.out;
    EXPECT_EQ(cut.out.find("Upgrade completed."), std::string::npos) << cut.out;

    // The power is back. Until the erase began, and once every page was in,
    // the flash holds firmware the loader starts; in between it holds none.
    const bool firmwareLeft = row.cut == Cut::Opening || row.cut == Cut::Verify || row.cut == Cut::BlankCheck;
    nlohmann::json found = status(flash);
    EXPECT_EQ(found["ConverterAnswers"], true);
    EXPECT_EQ(found["FirmwareRuns"], firmwareLeft);
    if (!firmwareLeft) {
        EXPECT_TRUE(found["model"].is_null()) << found.dump();
        const CommandResult told = cv1(bridge(flash) + " status");
        EXPECT_EQ(told.exitCode, 1);
        EXPECT_NE(told.out.find("Converter: answers, no firmware"), std::string::npos) << told.out;
        EXPECT_NE(told.err.find("The converter runs no firmware — an earlier update did not finish."), std::string::npos)
            << told.err;
    }

    const CommandResult again = cv1(bridge(flash) + " " + update(hex));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("Upgrade completed."), std::string::npos);
    found = status(flash);
    EXPECT_EQ(found["FirmwareRuns"], true);
    EXPECT_EQ(found["model"], row.model == "split" ? "DP Split" : "DP Emulator");
}

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const char* path : {"sim", "usb-sim"})
        for (const char* model : {"split", "emulator"})
            for (Cut cut : {Cut::Opening, Cut::Erase, Cut::EarlyPage, Cut::MiddlePage, Cut::LastPage, Cut::Verify,
                            Cut::BlankCheck})
                if (cut != Cut::BlankCheck || std::string(model) == "split") all.push_back({path, model, cut});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Phases, Recovery, ::testing::ValuesIn(rows()), rowName);

// Without firmware the converter cannot tell its model: an update without
// --model is refused before anything is sent, and EDID work at once.
TEST(RecoveryRefusals, TheModelIsTheOperatorsAndEdidWorkWaitsForFirmware) {
    ScratchFolder folder;
    const std::string hex = (folder / "fw.hex").string();
    std::ofstream(hex, std::ios::binary) << firmwareHex("emulator");
    const std::string flash = (folder / "flash.bin").string();
    const std::string bridge = "--bridge " + quoted("sim:emulator,blank-flash,flash=" + flash);
    CommandResult result = cv1(bridge + " firmware update " + quoted(hex) + " --yes");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("Choose its model and update it again. (--model split or --model emulator)"),
              std::string::npos)
        << result.err;
    const std::string out = (folder / "out.txt").string();
    for (const std::string& command : std::vector<std::string>{"edid set 1920x1080@60", "edid study", "edid export -o " + quoted(out)}) {
        SCOPED_TRACE(command);
        result = cv1(bridge + " " + command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("The converter runs no firmware"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A line's table: "no firmware" before, the version after.
TEST(RecoveryLine, TheTableShowsNoFirmwareBeforeAndTheVersionAfter) {
    ScratchFolder folder;
    const std::string hex = (folder / "fw.hex").string();
    std::ofstream(hex, std::ios::binary) << firmwareHex("emulator");
    const CommandResult result =
        cv1("--bridge " + quoted("sim:emulator,blank-flash,flash=" + (folder / "a.bin").string()) + " --bridge " +
            quoted("usb-sim:emulator,flash=" + (folder / "b.bin").string()) + " firmware update " + quoted(hex) +
            " --model emulator --yes");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream table(result.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(table, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << result.out;
    EXPECT_TRUE(std::regex_search(rows[1], std::regex(R"(no firmware +V01\.02\.0A\.00\.00\. +ok)"))) << rows[1];
    EXPECT_TRUE(std::regex_search(rows[2], std::regex(R"(DP Emulator +V01\.02\.0A\.00\.00\. +V01\.02\.0A\.00\.00\. +ok)")))
        << rows[2];
}

// Neither a bridge without a converter nor a converter without firmware is
// shown with a model or a version: status, its JSON, a line's table, doctor.
TEST(ConverterStates, NoConverterAndNoFirmwareAreSaidAsSuch) {
    CommandResult result = cv1("--bridge sim:emulator,no-converter status --json");
    EXPECT_EQ(result.exitCode, 1);
    nlohmann::json status = nlohmann::json::parse(result.out);
    EXPECT_EQ(status["ConverterAnswers"], false);
    EXPECT_EQ(status["FirmwareRuns"], false);
    EXPECT_TRUE(status["model"].is_null()) << result.out;

    result = cv1("--bridge sim:split,no-converter --bridge usb-sim:emulator,blank-flash --bridge sim:split status");
    EXPECT_EQ(result.exitCode, 1);
    std::istringstream table(result.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(table, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 4u) << result.out;
    EXPECT_TRUE(std::regex_search(rows[1], std::regex(R"(^sim:split,no-converter +no converter +FAILED)")))
        << rows[1];
    EXPECT_TRUE(std::regex_search(rows[2], std::regex(R"(^usb-sim:emulator,blank-flash +no firmware +FAILED +The converter runs no firmware)")))
        << rows[2];
    EXPECT_TRUE(std::regex_search(rows[3], std::regex(R"(^sim:split +DP Split +V105 +V105 +ok)"))) << rows[3];

    for (const char* path : {"sim", "usb-sim"}) {
        SCOPED_TRACE(path);
        result = cv1(std::string("doctor --json --bridge ") + path + ":split,blank-flash");
        EXPECT_EQ(result.exitCode, 1);
        const nlohmann::json report = nlohmann::json::parse(result.out);
        std::map<std::string, std::string> results;
        for (const auto& check : report["checks"]) results[check["check"]] = check["result"];
        EXPECT_EQ(results["the version registers"], "ok");
        EXPECT_EQ(results["the converter runs its firmware"], "FAILED");
        EXPECT_EQ(results["the flash reads alike twice"], "ok") << "the flash controller answers without firmware";
        EXPECT_NE(result.out.find("Choose its model and update it again."), std::string::npos);
    }
}

}  // namespace
}  // namespace cv1::test
