// Every converter operation's bridge calls and the protocol's waits among
// them, held against those recorded when they were last known good: a change
// meant to move code must leave every call and wait of every operation as it
// was. Each case runs cv1 on a fresh simulated
// converter with --trace; the trace without its timestamps is kept as its
// line count and SHA-256 in operation_traces.txt beside this file.
//
// A change that is meant to change what an operation sends records the table
// anew:  CV1_RECORD_TRACES=1 build/tests/cv1_trace_tests
// and the traces themselves, for a diff against an older build, are written
// into CV1_TRACE_FOLDER when it is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cv1_program.h"
#include "records/sha256.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

struct TraceCase {
    std::string name;
    std::string bridge;  // the model, then the simulator's words
    std::string command;  // {hex}: the model's firmware file, {edid}: an EDID file, {out}: a file to write
    int exitCode;
};

std::vector<TraceCase> traceCases() {
    std::vector<TraceCase> cases;
    for (const std::string kind : {"sim", "usb-sim"}) {
        for (const std::string model : {"split", "emulator"}) {
            const std::string bridge = kind + ":" + model;
            const std::string prefix = kind + "-" + model + "-";
            cases.push_back({prefix + "status", bridge, "status", 0});
            cases.push_back({prefix + "reset", bridge, "reset", 0});
            cases.push_back({prefix + "firmware-update", bridge, "firmware update {hex} --yes", 0});
            cases.push_back({prefix + "firmware-read", bridge, "firmware read -o {out} --length 0x2000", 0});
            cases.push_back({prefix + "edid-set", bridge, "edid set 1920x1080@60", 0});
            cases.push_back({prefix + "edid-write", bridge, "edid write {edid}", 0});
            cases.push_back({prefix + "edid-export", bridge, "edid export -o {out}", 0});
            cases.push_back({prefix + "edid-study", bridge, "edid study -o {out}", 0});
            cases.push_back({prefix + "no-converter-status", bridge + ",no-converter", "status", 1});
            cases.push_back({prefix + "unplugged-mid-update", bridge + ",unplug-after=60", "firmware update {hex} --yes", 1});
            cases.push_back({prefix + "power-cut-mid-update", bridge + ",power-cut-after=60", "firmware update {hex} --yes", 1});
        }
    }
    return cases;
}

std::string replaced(std::string text, const std::string& word, const std::string& by) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// The trace's calls without the time each was made at.
std::string withoutTimestamps(const std::string& trace) {
    static const std::regex stamp(R"((^|\n)[0-9]+\.[0-9]+ )");
    return std::regex_replace(trace, stamp, "$1");
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Digest {
    std::size_t lines = 0;
    std::string sha256;
    bool operator==(const Digest&) const = default;
};

std::map<std::string, Digest> recordedDigests() {
    std::map<std::string, Digest> digests;
    std::ifstream in(CV1_TRACE_TABLE);
    std::string name;
    Digest digest;
    while (in >> name >> digest.lines >> digest.sha256) digests[name] = digest;
    return digests;
}

class OperationTraces : public ::testing::TestWithParam<TraceCase> {
protected:
    static void SetUpTestSuite() {
        files_ = new ScratchFolder;
        for (const std::string model : {"split", "emulator"}) {
            const std::string hex = (*files_ / (model + ".hex")).string();
            ASSERT_EQ(std::system(("python3 " + quoted(CV1_DEMO_HEX_SCRIPT) + " --model " + model + " " + quoted(hex) +
                                   " >/dev/null")
                                      .c_str()),
                      0);
        }
        const CommandResult edid = cv1("edid generate 1280x720@60 -o " + quoted((*files_ / "edid.bin").string()));
        ASSERT_EQ(edid.exitCode, 0) << edid.err;
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    static ScratchFolder* files_;
};
ScratchFolder* OperationTraces::files_ = nullptr;

TEST_P(OperationTraces, SendExactlyTheRecordedCalls) {
    const TraceCase& traced = GetParam();
    const ScratchFolder run;
    const std::string model = traced.bridge.find("split") != std::string::npos ? "split" : "emulator";
    std::string command = replaced(traced.command, "{hex}", quoted((*files_ / (model + ".hex")).string()));
    command = replaced(command, "{edid}", quoted((*files_ / "edid.bin").string()));
    command = replaced(command, "{out}", quoted((run / "out.bin").string()));
    const std::string trace = (run / "trace.txt").string();
    const CommandResult result =
        cv1("--no-records --bridge " + quoted(traced.bridge) + " --trace " + quoted(trace) + " " + command);
    ASSERT_EQ(result.exitCode, traced.exitCode) << result.err;

    const std::string calls = withoutTimestamps(readText(trace));
    ASSERT_FALSE(calls.empty());
    const Digest digest{static_cast<std::size_t>(std::count(calls.begin(), calls.end(), '\n')),
                        records::sha256Hex({reinterpret_cast<const std::uint8_t*>(calls.data()), calls.size()})};
    if (const char* folder = std::getenv("CV1_TRACE_FOLDER"); folder && *folder)
        std::ofstream(std::string(folder) + "/" + traced.name + ".txt", std::ios::binary) << calls;
    if (const char* record = std::getenv("CV1_RECORD_TRACES"); record && *record == '1') {
        std::ofstream(CV1_TRACE_TABLE, std::ios::app) << traced.name << ' ' << digest.lines << ' ' << digest.sha256 << '\n';
        return;
    }
    const auto recorded = recordedDigests();
    const auto found = recorded.find(traced.name);
    ASSERT_NE(found, recorded.end()) << traced.name << " has no recorded trace in " << CV1_TRACE_TABLE;
    EXPECT_EQ(digest.lines, found->second.lines) << traced.name << ": the calls changed (CV1_TRACE_FOLDER keeps them for a diff)";
    EXPECT_EQ(digest.sha256, found->second.sha256) << traced.name << ": the calls changed (CV1_TRACE_FOLDER keeps them for a diff)";
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OperationTraces, ::testing::ValuesIn(traceCases()),
                         [](const ::testing::TestParamInfo<TraceCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace cv1::test
