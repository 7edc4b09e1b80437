// A line of "DP Emulator" converters updated at once, against one alone, with
// a real-time model of the bridge: every bridge call waits its modelled time
// (a round trip, 1 ms by default, and nine bits a byte at the I2C clock)
// before it returns, and the protocol's own waits pass in real time too. Prints the wall time of a
// line of 1 and of 4 units and their ratio (the goal: at most 1.2, the
// tool's threads and locks adding almost nothing), and the tool's own CPU
// time against the modelled time (the goal: under 1 %).
//
//   line_bench [--round-trip-ms MS] [--units N]
//
// The update runs through the line runner as `cv1 firmware update` runs it on
// a line; each unit has its own simulated converter and session.

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <type_traits>

#include "converter/converter_session.h"
#include "cli/line_runner.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "charged_bridge.h"
#include "demo_hex.h"
#include "sim_bridge.h"

using namespace cv1;

namespace {

constexpr double I2cHz = 100e3;  // the speed cv1 connects at
constexpr int BitsPerByte = 9;

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What the simulated devices and the bridge model's own waiting spent of the
// process's CPU time: theirs, not the tool's.
std::atomic<std::int64_t> modelNanoseconds{0};

// A call that ends later than this after its deadline comes after one of the
// protocol's own waits, and the model starts afresh from it; a smaller delay
// is a late wake-up, made up by the next call.
constexpr auto AfterAWait = std::chrono::milliseconds(2);

// The simulated converter a RealTimeBridge owns, made before the bridge that
// passes calls to it.
struct OwnedSimulator {
    sim::SimBridge simulator;
};

// Passes every call to the simulated bridge and then waits, in real time,
// until the call's modelled time has passed since the last one ended. The
// deadline moves on by the modelled time, so a late wake-up is not charged
// twice.
class RealTimeBridge final : private OwnedSimulator, public bench::ChargedBridge<RealTimeBridge> {
public:
    RealTimeBridge(sim::SimOptions options, const Clock& clock, double roundTripUs)
        : OwnedSimulator{sim::SimBridge(options, clock)}, ChargedBridge(simulator), roundTripUs_(roundTripUs) {}

    double modelledSeconds = 0;  // of the calls; the protocol's waits come on top

    template <typename Call>
    std::invoke_result_t<Call> charge(std::size_t bytes, Call call) {
        const double modelledUs = roundTripUs_ + static_cast<double>(bytes) * BitsPerByte * 1e6 / I2cHz;
        modelledSeconds += modelledUs / 1e6;
        const auto now = std::chrono::steady_clock::now();
        if (deadline_ + AfterAWait < now) deadline_ = now;
        deadline_ += std::chrono::microseconds(static_cast<std::int64_t>(modelledUs));
        const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        auto result = call();
        std::this_thread::sleep_until(deadline_);
        modelNanoseconds += static_cast<std::int64_t>((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before) * 1e9);
        return result;
    }

private:
    double roundTripUs_;
    std::chrono::steady_clock::time_point deadline_{};
};

// Real time, counting the protocol's own waits into the modelled time.
class WaitCountingClock final : public Clock {
public:
    void sleepMs(std::uint32_t milliseconds) override {
        waitedSeconds += milliseconds / 1000.0;
        inner_.sleepMs(milliseconds);
    }
    std::uint64_t monotonicMs() const override { return inner_.monotonicMs(); }

    double waitedSeconds = 0;

private:
    SystemClock inner_;
};

class NoDisplay final : public cli::LineDisplay {
public:
    void show(const std::vector<cli::UnitRecord>&, std::size_t) override {}
};

struct LineRun {
    double wallSeconds = 0;
    double modelledSeconds = 0;  // of all units together
    double toolCpuSeconds = 0;
    bool allVerified = true;
};

LineRun runLine(std::size_t unitCount, const firmware::FirmwareImage& image, double roundTripUs) {
    std::vector<cli::LineUnit> units;
    // Each unit builds its own simulated bridge below; the choice only names it.
    for (std::size_t i = 0; i < unitCount; ++i) {
        BridgeChoice named;
        named.kind = BridgeKind::Simulated;
        named.text = "unit " + std::to_string(i + 1);
        units.push_back({named});
    }
    std::atomic<std::int64_t> modelledMicroseconds{0};
    modelNanoseconds = 0;
    NoDisplay display;
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<cli::UnitRecord> records = cli::runLine(
        units,
        [&](const cli::LineUnit&, cli::UnitProgress& progress, std::stop_token stop) {
            auto clock = std::make_unique<WaitCountingClock>();
            WaitCountingClock& waits = *clock;
            sim::SimOptions options;
            options.model = Model::Emulator;
            auto bridge = std::make_unique<RealTimeBridge>(options, *clock, roundTripUs);
            RealTimeBridge& modelled = *bridge;
            ConverterSession session(std::move(clock), std::move(bridge));
            session.connect(1);
            const DeviceResult updated =
                firmware::RunFirmwareUpdate(session.bus(), Model::Emulator, image, progress, stop);
            modelledMicroseconds += static_cast<std::int64_t>((modelled.modelledSeconds + waits.waitedSeconds) * 1e6);
            return updated;
        },
        display, {});
    LineRun run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.modelledSeconds = static_cast<double>(modelledMicroseconds.load()) / 1e6;
    run.toolCpuSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore - static_cast<double>(modelNanoseconds) / 1e9;
    for (const cli::UnitRecord& record : records) run.allVerified = run.allVerified && record.result == DeviceResult::Outcome::Succeeded;
    return run;
}

void print(std::size_t units, const LineRun& run) {
    std::printf("%zu unit%s: wall %.2f s, modelled %.2f s in all, tool CPU %.3f s (%.3f %% of the modelled time)%s\n",
                units, units == 1 ? "" : "s", run.wallSeconds, run.modelledSeconds, run.toolCpuSeconds,
                run.toolCpuSeconds / run.modelledSeconds * 100, run.allVerified ? "" : ", an update FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    double roundTripMs = 1.0;
    std::size_t many = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--round-trip-ms") {
            roundTripMs = std::atof(argv[i + 1]);
        } else if (option == "--units") {
            many = static_cast<std::size_t>(std::atoi(argv[i + 1]));
        } else {
            argc = 0;
        }
    }
    if (argc % 2 == 0 || many < 2) {
        std::fprintf(stderr, "usage: %s [--round-trip-ms MS] [--units N (2 or more)]\n", argv[0]);
        return 2;
    }
    const firmware::FirmwareImage image = firmware::BuildFirmwareImage(bench::demoHex(0x8000), Model::Emulator);
    std::printf("\"DP Emulator\" update, %zu-byte image; bridge model: %.3f ms a call, I2C at %.0f kHz, in real time\n",
                image.size(), roundTripMs, I2cHz / 1000);
    const LineRun one = runLine(1, image, roundTripMs * 1000);
    print(1, one);
    const LineRun line = runLine(many, image, roundTripMs * 1000);
    print(many, line);
    const double ratio = line.wallSeconds / one.wallSeconds;
    const double share = line.toolCpuSeconds / line.modelledSeconds * 100;
    std::printf("wall time of %zu against 1: %.3fx (goal at most 1.2x); tool CPU %.3f %% (goal under 1 %%)\n", many,
                ratio, share);
    return one.allVerified && line.allVerified && ratio <= 1.2 && share < 1.0 ? 0 : 1;
}
