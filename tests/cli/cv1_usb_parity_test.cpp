// The device operations of cv1 through the USB bridge on the chip model
// (writes combined into few transfers, flash steps paced) against the
// in-process simulator: every step must end the same way, say the same and
// leave the same flash behind.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hex_writer.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

CommandResult cv1(const std::string& arguments) { return runCommand(test::quoted(CV1_EXECUTABLE) + " " + arguments); }

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Step {
    std::string command;  // {hex} and {edid} stand for the input files
    int exitCode;
};

struct Scenario {
    const char* name;
    const char* words;  // model and simulator words
    std::vector<Step> steps;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class Cv1UsbParity : public ::testing::TestWithParam<Scenario> {
protected:
    std::string expand(std::string command) const {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{hex}", hex}, {"{edid}", edid}})
            if (const auto at = command.find(key); at != std::string::npos) command.replace(at, key.size(), test::quoted(value));
        return command;
    }
    std::string bridge(const std::string& kind, const std::string& flash) const {
        return "--bridge " + test::quoted(kind + ":" + GetParam().words + ",flash=" + flash);
    }

    ScratchFolder folder;
    std::string hex = (folder / "fw.hex").string();
    std::string edid = (folder / "edid.bin").string();
};

TEST_P(Cv1UsbParity, EveryStepEndsSaysAndFlashesAsInProcess) {
    const Bytes data = patternBytes(0x8000, 5);
    std::ofstream(hex, std::ios::binary) << HexWriter("\n").block(0x10000, data, 32).end().text();
    ASSERT_EQ(cv1("edid generate 1280x720@60 -o " + test::quoted(edid)).exitCode, 0);

    const std::string inProcessFlash = (folder / "in-process.bin").string();
    const std::string usbFlash = (folder / "usb.bin").string();
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.command);
        const std::string command = expand(step.command);
        const CommandResult inProcess = cv1(bridge("sim", inProcessFlash) + " " + command);
        const CommandResult usb = cv1(bridge("usb-sim", usbFlash) + " " + command);
        ASSERT_EQ(inProcess.exitCode, step.exitCode) << inProcess.err;
        ASSERT_EQ(usb.exitCode, step.exitCode) << usb.err;
        EXPECT_EQ(usb.out, inProcess.out);
        EXPECT_EQ(usb.err, inProcess.err);
        ASSERT_EQ(readFile(usbFlash), readFile(inProcessFlash));
    }
}

const std::vector<Step> EveryOperation = {
    {"firmware update {hex} --yes", 0},
    {"edid set 1920x1080@60", 0},
    {"edid export", 0},
    {"edid write {edid}", 0},
    {"edid export", 0},
    {"edid study", 0},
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
                      Scenario{"EmulatorFlippedBit", "emulator,flip=0x2000:3", {{"firmware update {hex} --yes", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv1::test
