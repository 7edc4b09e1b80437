// Beside usb_transport_bench: the vendor library's path (a call per access), HEX loading included, a 1 % CPU limit.
// Runs a full firmware update of each converter model on the simulated
// converter behind a model of the USB bridge and the I2C bus, and prints what
// the update costs: bridge calls, bytes on the bus, the modelled time, its
// floor (bus time plus the protocol's own waits) and the tool's own CPU time
// per bridge call. The tool's CPU share of the modelled time should stay
// well under 1 %. For "DP Split" it also prints what the check of the area
// erased beyond the image adds, for the image of the run and for a 32 KiB
// image, which leaves the most blocks to sample.
//
//   firmware_update_bench [--round-trip-ms MS] [--speed 0..3]
//
// MS (default 1) is what one bridge call costs on USB; speed is the I2C clock
// position (0 = 20 kHz, 1 = 100 kHz, the default, 2 = 400 kHz, 3 = 750 kHz).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <algorithm>
#include <string>
#include <vector>

#include "firmware/crc8.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "firmware/flash_programming.h"
#include "charged_bridge.h"
#include "demo_hex.h"
#include "sim_bridge.h"

using namespace cv1;
using cv1::bench::demoHex;

namespace {

constexpr double ClockHz[] = {20e3, 100e3, 400e3, 750e3};
constexpr int BitsPerByte = 9;

// Time as the bus model sees it: waits plus what every bridge call costs.
class ModelClock final : public Clock {
public:
    void sleepMs(std::uint32_t milliseconds) override {
        waitedUs += milliseconds * 1000.0;
        nowUs += milliseconds * 1000.0;
    }
    std::uint64_t monotonicMs() const override { return static_cast<std::uint64_t>(nowUs / 1000); }

    double nowUs = 0;
    double waitedUs = 0;
};

// Passes every call to the simulated bridge and charges it to the model:
// a round trip per call, and nine bits per byte at the I2C clock.
class ModelledBridge final : public bench::ChargedBridge<ModelledBridge> {
public:
    ModelledBridge(sim::SimBridge& inner, ModelClock& clock, double roundTripUs, double clockHz)
        : ChargedBridge(inner), clock_(clock), roundTripUs_(roundTripUs), clockHz_(clockHz) {}

    std::uint64_t calls = 0;
    std::uint64_t busBytes = 0;
    double busUs = 0;
    double simulatorSeconds = 0;  // spent inside the simulated device, not the tool

    template <typename Call>
    std::invoke_result_t<Call> charge(std::size_t bytes, Call call) {
        ++calls;
        busBytes += bytes;
        const double onBus = bytes * BitsPerByte * 1e6 / clockHz_;
        busUs += onBus;
        clock_.nowUs += roundTripUs_ + onBus;
        const auto start = std::chrono::steady_clock::now();
        auto result = call();
        simulatorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }

private:
    ModelClock& clock_;
    double roundTripUs_;
    double clockHz_;
};

class NoReport final : public ProgressDisplay {
public:
    void ShowProgress(const std::string&, std::int32_t) override {}
};

// The simulated converter of `model` behind the modelled bridge, connected.
struct ModelledConverter {
    // `blankFlash`: the flash starts erased, not with the stand-in firmware.
    ModelledConverter(Model model, double roundTripMs, unsigned speed, bool blankFlash = false)
        : simulator(optionsFor(model, blankFlash), clock), bridge(simulator, clock, roundTripMs * 1000, ClockHz[speed]) {
        bridge.CH341OpenDevice(0);
        cells.ChipVersion = bridge.CH341GetVerIC(0);
        cells.DeviceNotifyState = DeviceEvent::Arrived;
        bridge.CH341SetStream(0, speed);
    }
    static sim::SimOptions optionsFor(Model model, bool blankFlash) {
        sim::SimOptions options;
        options.model = model;
        options.blankFlash = blankFlash;
        return options;
    }

    ModelClock clock;
    sim::SimBridge simulator;
    ModelledBridge bridge;
    StateCells cells;
    ConverterBus bus{bridge, cells, clock};
};

bool runModel(Model model, double roundTripMs, unsigned speed) {
    ModelledConverter converter(model, roundTripMs, speed);
    ModelClock& clock = converter.clock;
    ModelledBridge& bridge = converter.bridge;

    // Single-threaded and never waiting, the run's wall time is its CPU time;
    // what the simulated device spent is taken off.
    const auto start = std::chrono::steady_clock::now();
    firmware::FirmwareImage image = firmware::BuildFirmwareImage(demoHex(model == Model::Split ? 0x20000 : 0x8000), model);
    // A splitter's firmware file closes its code bank with the CRC-8 the
    // converter starts it by; the made-up data does not.
    if (model == Model::Split) image[0xFFFF] = firmware::Crc8(std::span(image).first(0xFFFF));
    NoReport report;
    const bool verified = firmware::RunFirmwareUpdate(converter.bus, model, image, report).succeeded();
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double toolSeconds = std::max(0.0, runSeconds - bridge.simulatorSeconds);

    const double modelledSeconds = clock.nowUs / 1e6;
    const double floorSeconds = (bridge.busUs + clock.waitedUs) / 1e6;
    const double share = toolSeconds / modelledSeconds * 100;
    std::printf("%s, image %zu bytes: %s\n", modelName(model), image.size(),
                verified ? "verified" : "FAILED");
    std::printf("  bridge calls        %llu\n", static_cast<unsigned long long>(bridge.calls));
    std::printf("  bus bytes           %llu\n", static_cast<unsigned long long>(bridge.busBytes));
    std::printf("  modelled time       %.2f s\n", modelledSeconds);
    std::printf("  floor (bus + waits) %.2f s (bus %.2f s, waits %.2f s)\n", floorSeconds, bridge.busUs / 1e6,
                clock.waitedUs / 1e6);
    std::printf("  tool CPU per call   %.3f us (%.3f s in all, %.4f %% of the modelled time)\n",
                toolSeconds * 1e6 / static_cast<double>(bridge.calls), toolSeconds, share);
    if (model != Model::Split) return verified && share < 1.0;

    // What the update's check of the erased area took, run again as the
    // update ran it, and on an erased converter for a 32 KiB image, which
    // leaves the most blocks to sample.
    bool blank = true;
    const auto checkCost = [&](ModelledConverter& on, std::size_t length) {
        const std::uint64_t callsBefore = on.bridge.calls;
        const double before = on.clock.nowUs;
        blank = firmware::AreaBeyondImageBlank(on.bus, SplitDescription, length) && blank;
        std::printf("  erased-area check   %llu calls, %.3f s beyond a %zu-byte image\n",
                    static_cast<unsigned long long>(on.bridge.calls - callsBefore), (on.clock.nowUs - before) / 1e6,
                    length);
    };
    checkCost(converter, image.size());
    ModelledConverter erased(model, roundTripMs, speed, true);
    checkCost(erased, 0x8000);
    return verified && share < 1.0 && blank;
}

}  // namespace

int main(int argc, char** argv) {
    double roundTripMs = 1.0;
    unsigned speed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--round-trip-ms") {
            roundTripMs = std::atof(argv[i + 1]);
        } else if (option == "--speed") {
            speed = static_cast<unsigned>(std::atoi(argv[i + 1])) & 3;
        } else {
            std::fprintf(stderr, "usage: %s [--round-trip-ms MS] [--speed 0..3]\n", argv[0]);
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s [--round-trip-ms MS] [--speed 0..3]\n", argv[0]);
        return 2;
    }
    std::printf("Bus model: %.3f ms a bridge call, I2C at %.0f kHz, 9 bits a byte\n", roundTripMs, ClockHz[speed] / 1000);
    bool good = true;
    for (Model model : {Model::Split, Model::Emulator}) good = runModel(model, roundTripMs, speed) && good;
    std::printf(good ? "Both updates verified; the tool's CPU share stays under 1 %%.\n"
                     : "An update failed or the tool's CPU share reached 1 %%.\n");
    return good ? 0 : 1;
}
