#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>

#include "cv1_program.h"
#include "records_fixture.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::records::test {
namespace {

using cv1::test::CommandResult;
using cv1::test::cv1;
using cv1::test::quoted;
using cv1::test::ScratchFolder;

nlohmann::json listed(const std::string& store, const std::string& filter = {}) {
    const CommandResult result = cv1("records --json --records " + quoted(store) + " " + filter);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return nlohmann::json::parse(result.out);
}

std::string demoHex(const ScratchFolder& folder, const std::string& model) {
    const std::string file = (folder / (model + ".hex")).string();
    EXPECT_EQ(std::system(("python3 " + quoted(CV1_DEMO_HEX_SCRIPT) + " --model " + model + " " + quoted(file) +
                           " >/dev/null")
                              .c_str()),
              0);
    return file;
}

std::string sha256Of(const std::string& file) {
    const CommandResult result = cv1::test::runCommand("sha256sum " + quoted(file));
    return result.out.substr(0, 64);
}

// The tests that start several programs through the shell, or set their
// environment, need a POSIX shell; under Wine the programs are started
// directly.
#ifdef _WIN32
#define NEEDS_A_POSIX_SHELL() GTEST_SKIP() << "needs a POSIX shell"
#else
#define NEEDS_A_POSIX_SHELL() (void)0
#endif

// A records file that cannot be used is refused with cv1's options for
// naming another.
TEST(Cv1Records, AFileThatIsNoRecordsFileNamesTheOptionsForAnother) {
    const ScratchFolder folder;
    const std::string damaged = (folder / "damaged.sqlite").string();
    std::ofstream(damaged) << std::string(4096, 'x');
    const CommandResult result = cv1("records --records " + quoted("sqlite:" + damaged));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "cv1: the records file " + damaged +
                              " is not a records file (file is not a database); name another with --records "
                              "sqlite:PATH, or --no-records to keep none\n");
}

TEST(Cv1Records, EveryOperationLeavesOneRecordWithItsUnitFileAndResult) {
    NEEDS_A_POSIX_SHELL();
    const ScratchFolder folder;
    const std::string store = "sqlite:" + (folder / "records.sqlite").string();
    const std::string hex = demoHex(folder, "emulator");
    // One converter, a line of two with their labels, a failure and a refusal.
    ASSERT_EQ(cv1("--records " + quoted(store) + " --bridge sim:emulator --unit E-1 status").exitCode, 0);
    const CommandResult line = cv1("--records " + quoted(store) +
                                   " --bridge sim:emulator --unit L-1 --bridge sim:emulator,flash=" +
                                   quoted((folder / "f.bin").string()) + " --unit L-2 firmware update " + quoted(hex) +
                                   " --yes");
    ASSERT_EQ(line.exitCode, 0) << line.err;
    EXPECT_EQ(cv1("--records " + quoted(store) + " --bridge sim:split,silent --unit S-1 reset").exitCode, 1);
    ASSERT_EQ(cv1("--records " + quoted(store) + " --bridge sim:split --unit E-2 edid set 1920x1080@60").exitCode, 0);
    // The model the operator names is not the one the converter reports.
    EXPECT_EQ(cv1("--records " + quoted(store) + " --bridge sim:emulator --unit S-2 firmware update " + quoted(hex) +
                  " --yes --model split")
                  .exitCode,
              2);

    const nlohmann::json records = listed(store);
    ASSERT_EQ(records.size(), 6u) << records.dump(2);
    std::map<std::string, nlohmann::json> byUnit;
    for (const auto& record : records) byUnit[record["unit"]] = record;
    ASSERT_EQ(byUnit.size(), 6u);
    EXPECT_EQ(byUnit["E-1"]["operation"], "status");
    EXPECT_EQ(byUnit["E-1"]["result"], "done");
    EXPECT_EQ(byUnit["E-1"]["model"], "DP Emulator");
    for (const char* unit : {"L-1", "L-2"}) {
        EXPECT_EQ(byUnit[unit]["result"], "done") << unit;
        EXPECT_EQ(byUnit[unit]["input_sha256"], sha256Of(hex)) << unit;
        EXPECT_EQ(byUnit[unit]["version_before"], "V01.02.0A.00.00.") << unit;
        EXPECT_FALSE(byUnit[unit]["version_after"].get<std::string>().empty()) << unit;
    }
    EXPECT_NE(byUnit["L-2"]["slot"].get<std::string>().find("flash="), std::string::npos);
    // The image both units were given, and the EDID the set wrote.
    EXPECT_TRUE(std::regex_match(byUnit["L-1"]["image_crc"].get<std::string>(), std::regex("[0-9A-F]{8}")));
    EXPECT_EQ(byUnit["L-1"]["image_crc"], byUnit["L-2"]["image_crc"]);
    const std::string generated = (folder / "set.bin").string();
    ASSERT_EQ(cv1("edid generate 1920x1080@60 --model split -o " + quoted(generated)).exitCode, 0);
    std::ifstream edid(generated, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(edid)), {});
    ASSERT_GE(bytes.size(), 128u);
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", static_cast<unsigned char>(bytes[127]));
    EXPECT_EQ(byUnit["E-2"]["edid_checksum"], checksum);
    EXPECT_FALSE(byUnit["E-2"]["edid_name"].get<std::string>().empty());
    EXPECT_EQ(byUnit["S-1"]["result"], "failed");
    EXPECT_NE(byUnit["S-1"]["reason"].get<std::string>().find("no bridge answers"), std::string::npos);
    EXPECT_EQ(byUnit["S-2"]["result"], "declined");
    EXPECT_FALSE(byUnit["S-2"]["reason"].get<std::string>().empty());

    EXPECT_EQ(listed(store, "--unit L-2").size(), 1u);
    EXPECT_EQ(listed(store, "--result failed").size(), 1u);
    EXPECT_EQ(listed(store, "--operation \"firmware update\"").size(), 3u);

    const CommandResult csv = cv1("records --csv --records " + quoted(store));
    ASSERT_EQ(csv.exitCode, 0);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 7) << csv.out;
    const CommandResult summary = cv1("records summary --json --records " + quoted(store));
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    std::size_t total = 0;
    for (const auto& row : nlohmann::json::parse(summary.out)) total += row["total"].get<std::size_t>();
    EXPECT_EQ(total, 6u);
}

// Every operation on every kind of bridge, both models: exactly one record
// each, with its unit, its file's hash and its result.
TEST(Cv1Records, EachOperationOnEachBridgeLeavesExactlyOneRecord) {
    NEEDS_A_POSIX_SHELL();
    const ScratchFolder folder;
    const std::string store = "sqlite:" + (folder / "records.sqlite").string();
    const std::string edid = (folder / "edid.bin").string();
    ASSERT_EQ(cv1("edid generate 1280x720@60 -o " + quoted(edid)).exitCode, 0);
    const std::vector<std::pair<std::string, std::string>> operations = {
        {"status", "status"},
        {"reset", "reset"},
        {"firmware update", "firmware update {hex} --yes"},
        {"firmware read", "firmware read -o {out} --length 0x1000"},
        {"edid set", "edid set 1920x1080@60"},
        {"edid write", "edid write " + quoted(edid)},
        {"edid export", "edid export -o {out}"},
        {"edid study", "edid study -o {out}"}};
    std::map<std::string, std::pair<std::string, std::string>> expected;  // unit: operation, file hash
    int n = 0;
    for (const std::string model : {"split", "emulator"}) {
        const std::string hex = demoHex(folder, model);
        const std::vector<std::pair<std::string, std::string>> bridges = {
            {"", "sim:" + model}, {"", "usb-sim:" + model}, {"CV1_SIM=" + model + " ", "lib:" + std::string(CV1_SIM_LIBRARY)}};
        for (const auto& [environment, bridge] : bridges) {
            for (const auto& [operation, words] : operations) {
                const std::string unit = "M-" + std::to_string(++n);
                std::string command = std::regex_replace(words, std::regex("\\{hex\\}"), quoted(hex));
                command = std::regex_replace(command, std::regex("\\{out\\}"), quoted((folder / (unit + ".bin")).string()));
                const CommandResult run = cv1::test::runCommand(environment + quoted(CV1_EXECUTABLE) + " --records " +
                                                                quoted(store) + " --bridge " + quoted(bridge) +
                                                                " --unit " + unit + " " + command);
                ASSERT_EQ(run.exitCode, 0) << bridge << " " << command << ": " << run.err;
                expected[unit] = {operation, operation == "firmware update" ? sha256Of(hex) : ""};
            }
        }
    }
    const nlohmann::json records = listed(store);
    ASSERT_EQ(records.size(), expected.size());
    std::map<std::string, int> seen;
    for (const auto& record : records) {
        const std::string unit = record["unit"];
        ++seen[unit];
        ASSERT_TRUE(expected.contains(unit)) << unit;
        EXPECT_EQ(record["operation"], expected[unit].first) << unit;
        EXPECT_EQ(record["input_sha256"], expected[unit].second) << unit;
        EXPECT_EQ(record["result"], "done") << unit;
    }
    for (const auto& [unit, count] : seen) EXPECT_EQ(count, 1) << unit;
}

TEST(Cv1Records, EightProcessesAtOnceLoseNone) {
    NEEDS_A_POSIX_SHELL();
    const ScratchFolder folder;
    const std::string store = "sqlite:" + (folder / "records.sqlite").string();
    std::string script;
    for (int i = 0; i < 8; ++i)
        script += quoted(CV1_EXECUTABLE) + " --records " + quoted(store) + " --bridge sim:emulator --unit P-" +
                  std::to_string(i) + " status >/dev/null & ";
    const CommandResult all = cv1::test::runCommand("sh -c " + quoted(script + "wait"));
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(listed(store).size(), 8u);
}

TEST(Cv1Records, TheDefaultStoreIsWrittenWithoutAnyOption) {
    NEEDS_A_POSIX_SHELL();
    const ScratchFolder data;
    const CommandResult run = cv1::test::runCommand("XDG_DATA_HOME=" + quoted(data.path().string()) + " " +
                                                    quoted(CV1_EXECUTABLE) + " --bridge sim:split status");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string file = (data / "cv1" / "records.sqlite").string();
    EXPECT_EQ(listed("sqlite:" + file).size(), 1u);
    // --no-records keeps none.
    ASSERT_EQ(cv1::test::runCommand("XDG_DATA_HOME=" + quoted(data.path().string()) + " " + quoted(CV1_EXECUTABLE) +
                                    " --no-records --bridge sim:split status")
                  .exitCode,
              0);
    EXPECT_EQ(listed("sqlite:" + file).size(), 1u);
}

TEST(Cv1Records, AStoreThatCannotBeUsedIsRefusedBeforeTheConverterHearsAnything) {
    const ScratchFolder folder;
    const std::string damaged = (folder / "damaged.sqlite").string();
    std::ofstream(damaged) << std::string(4096, 'x');
    const std::string trace = (folder / "trace.txt").string();
    const CommandResult run =
        cv1("--records sqlite:" + quoted(damaged) + " --trace " + quoted(trace) + " --bridge sim:emulator reset");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(damaged), std::string::npos) << run.err;
    EXPECT_TRUE(cv1::test::isOneLine(run.err)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(trace) && std::filesystem::file_size(trace) > 0);

    const CommandResult password = cv1("--records postgresql://line:s3cret@localhost/factory --bridge sim:emulator status");
    EXPECT_EQ(password.exitCode, 2);
    EXPECT_EQ(password.err.find("s3cret"), std::string::npos) << password.err;
}

TEST(Cv1Records, ALineOfStationsSharesAServerAndARecordMadeWhileItIsDownArrivesWithSync) {
    const ScratchFolder folder;
    PostgresServer server(folder.path());
#ifdef _WIN32
    const std::string local;
#else
    const std::string local = "XDG_DATA_HOME=" + quoted((folder / "station").string()) + " ";
#endif
    const std::string withServer = local + quoted(CV1_EXECUTABLE) + " --records " + quoted(server.uri()) + " ";
    const auto run = [&](const std::string& arguments) { return cv1::test::runCommand(withServer + arguments); };
    // Units of its own, so that a server the tests share keeps the others' records apart.
    const std::string tag = std::to_string(std::random_device{}());
    ASSERT_EQ(run("--station one-" + tag + " --bridge sim:emulator --unit A-" + tag + " status").exitCode, 0);
    ASSERT_EQ(run("--station two-" + tag + " --bridge sim:split --unit B-" + tag + " status").exitCode, 0);
    EXPECT_EQ(listed(server.uri(), "--station two-" + tag).size(), 1u);
    const nlohmann::json first = listed(server.uri(), "--unit A-" + tag);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["model"], "DP Emulator");
    if (!server.ours()) return;  // the rest stops the server

    server.stop();
    const CommandResult down = run("--station one-" + tag + " --bridge sim:emulator --unit C-" + tag + " status");
    EXPECT_EQ(down.exitCode, 0) << down.err;
    EXPECT_NE(down.err.find("cv1 records sync"), std::string::npos) << down.err;
    EXPECT_EQ(run("records sync").exitCode, 1);

    server.start();
    const CommandResult sync = run("records sync");
    ASSERT_EQ(sync.exitCode, 0) << sync.err;
    EXPECT_NE(sync.out.find("1 record(s) sent"), std::string::npos) << sync.out;
    EXPECT_EQ(listed(server.uri(), "--unit C-" + tag).size(), 1u);
    EXPECT_NE(sync.out.find("host="), std::string::npos);
}

}  // namespace
}  // namespace cv1::records::test
