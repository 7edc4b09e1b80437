// Benchmark: long converter operations through the vendor library's bridge on
// the simulator's entry points, (a) one library call per access and (b) the
// combined transport through the raw stream calls, on the workloads of
// usb_transport_bench. Time is modeled, not measured: a round trip per library
// call that reaches the chip, the bus time of the answer packets of a
// CH341WriteRead after its first (as if the library collected them back to
// back, as the USB bridge does), 9 clocks per I2C byte at the chosen speed,
// the stream pauses and the protocol waits. The tool's own CPU time is
// measured, without the time spent in the simulator's entry points.
//
//   vendor_transport_bench [--call-ms 1.0] [--packet-us 30] [--speed 0..3]   (speed 3 = 750 kHz, the default)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench_clock.h"
#include "converter/converter_session.h"
#include "bridge/vendor_library_bridge.h"
#include "converter_workloads.h"
#include "sim_vendor_calls.h"

namespace cv1::bench {
namespace {

using namespace cv1::vendor;

// One 32-byte bulk packet on a full-speed bus, as usb_transport_bench counts
// it; --packet-us 1000 models a library that reads each answer packet with a
// round trip of its own.
double answerPacketUs = 30;

// What the library calls cost, counted by stand-ins around the simulator's
// entry points (plain functions carry no context, hence one meter a run).
struct Meter {
    std::uint64_t calls = 0;
    std::uint64_t laterAnswerPackets = 0;
    double simCpuS = 0;
};
Meter meter;
const EntryPoints* simulated = nullptr;

template <typename Call>
auto metered(Call call) {
    ++meter.calls;
    const double start = threadCpuSeconds();
    auto result = call();
    meter.simCpuS += threadCpuSeconds() - start;
    return result;
}

ULong CV1_VENDOR_CALL getVerIC(ULong index) {
    return metered([&] { return simulated->getVerIC(index); });
}
Bool CV1_VENDOR_CALL setStream(ULong index, ULong mode) {
    return metered([&] { return simulated->setStream(index, mode); });
}
Bool CV1_VENDOR_CALL streamI2C(ULong index, ULong writeLength, void* write, ULong readLength, void* read) {
    return metered([&] { return simulated->streamI2C(index, writeLength, write, readLength, read); });
}
Bool CV1_VENDOR_CALL getInput(ULong index, ULong* pins) {
    return metered([&] { return simulated->getInput(index, pins); });
}
Bool CV1_VENDOR_CALL setOutput(ULong index, ULong enable, ULong direction, ULong data) {
    return metered([&] { return simulated->setOutput(index, enable, direction, data); });
}
Bool CV1_VENDOR_CALL writeData(ULong index, void* buffer, ULong* length) {
    return metered([&] { return simulated->writeData(index, buffer, length); });
}
Bool CV1_VENDOR_CALL writeRead(ULong index, ULong writeLength, void* write, ULong step, ULong times, ULong* got,
                               void* read) {
    meter.laterAnswerPackets += times - 1;
    return metered([&] { return simulated->writeRead(index, writeLength, write, step, times, got, read); });
}

EntryPoints meteredEntryPoints() {
    EntryPoints entry = *simulated;
    entry.getVerIC = &getVerIC;
    entry.setStream = &setStream;
    entry.streamI2C = &streamI2C;
    entry.getInput = &getInput;
    entry.setOutput = &setOutput;
    entry.writeData = &writeData;
    entry.writeRead = &writeRead;
    return entry;
}

struct Figures {
    std::uint64_t calls = 0;
    std::uint64_t laterAnswerPackets = 0;
    std::uint64_t busBytes = 0;
    double modeledS = 0;
    double floorS = 0;
    double toolCpuS = 0;
};

Figures runOnce(const Workload& workload, bool combine, double callMs, std::uint32_t speed) {
    sim::SimOptions options;
    options.model = workload.model;
    options.blankFlash = workload.blankFlash;
    auto ownedClock = std::make_unique<ModelClock>();
    ModelClock& clock = *ownedClock;
    sim::SimBridge device(options, clock);
    sim::serveVendorCalls({&device}, sim::RawStreamAnswers::Right);
    simulated = &sim::simVendorEntryPoints();
    auto ownedBridge = std::make_unique<VendorLibraryBridge>(meteredEntryPoints(), "simulated library", combine);
    const VendorLibraryBridge& bridge = *ownedBridge;
    ConverterSession session(std::move(ownedClock), std::move(ownedBridge));
    session.connect(speed);
    ConverterBus& bus = session.bus();
    if (bridge.combinesAccesses() != combine) {
        std::fprintf(stderr, "the connection's check did not leave the %s transport\n", combine ? "combined" : "single");
        std::exit(1);
    }

    device.clearTraffic();
    clock.waitedMs = 0;
    meter = {};
    const double cpuStart = threadCpuSeconds();
    const bool ended = workload.run(bus);
    const double cpu = threadCpuSeconds() - cpuStart;
    if (!device.rawStreamFaults().empty()) {
        std::fprintf(stderr, "malformed command stream: %s\n", device.rawStreamFaults().front().c_str());
        std::exit(1);
    }
    if (!ended) {
        std::fprintf(stderr, "%s did not end as it should (%s transport)\n", workload.name.c_str(),
                     combine ? "combined" : "single");
        std::exit(1);
    }

    const sim::SimBusTraffic traffic = device.traffic();
    Figures figures;
    figures.calls = meter.calls;
    figures.laterAnswerPackets = meter.laterAnswerPackets;
    figures.busBytes = traffic.busBytes;
    figures.floorS = (traffic.busTimeUs + static_cast<double>(traffic.pauseUs)) * 1e-6 + clock.waitedMs * 1e-3;
    figures.modeledS = figures.floorS + static_cast<double>(figures.calls) * callMs * 1e-3 +
                       static_cast<double>(figures.laterAnswerPackets) * answerPacketUs * 1e-6;
    figures.toolCpuS = cpu - meter.simCpuS;
    return figures;
}

void print(const char* mode, const Figures& f) {
    std::printf("  %-22s %9llu %9llu %10llu %10.3f %9.3f %7.2fx %9.1f %7.3f%%\n", mode,
                static_cast<unsigned long long>(f.calls), static_cast<unsigned long long>(f.laterAnswerPackets),
                static_cast<unsigned long long>(f.busBytes), f.modeledS, f.floorS, f.modeledS / f.floorS,
                f.toolCpuS * 1e3, 100 * f.toolCpuS / f.modeledS);
}

}  // namespace
}  // namespace cv1::bench

int main(int argc, char** argv) {
    using namespace cv1::bench;
    double callMs = 1.0;
    std::uint32_t speed = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--call-ms") == 0) callMs = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--packet-us") == 0) answerPacketUs = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--speed") == 0) speed = static_cast<std::uint32_t>(std::atoi(argv[i + 1])) & 3;
        else {
            std::fprintf(stderr, "usage: %s [--call-ms MS] [--packet-us US] [--speed 0..3]\n", argv[0]);
            return 2;
        }
    }
    static const char* const SpeedNames[] = {"20 kHz", "100 kHz", "400 kHz", "750 kHz"};
    std::printf("Vendor library %.2f ms per call, %.0f us per later answer packet, I2C at %s, 9 clocks per byte\n\n",
                callMs, answerPacketUs, SpeedNames[speed]);
    std::printf("  %-22s %9s %9s %10s %10s %9s %8s %9s %8s\n", "transport", "calls", "packets", "bus bytes",
                "modeled s", "floor s", "ratio", "tool ms", "CPU");
    for (const Workload& workload : converterWorkloads()) {
        std::printf("%s\n", workload.name.c_str());
        const Figures single = runOnce(workload, false, callMs, speed);
        const Figures combined = runOnce(workload, true, callMs, speed);
        print("(a) call per access", single);
        print("(b) combined", combined);
        std::printf("  (b) is %.1fx faster than (a)\n\n", single.modeledS / combined.modeledS);
    }
    return 0;
}
