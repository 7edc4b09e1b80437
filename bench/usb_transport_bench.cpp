// Beside firmware_update_bench: the USB bridge, separate against combined transfers, over reads, EDID work, updates.
// Benchmark: long converter operations through the USB bridge on the chip
// model, (a) one USB transfer per access and (b) combining transfers while the
// operation holds the bus. Time is modeled, not measured: a round trip per bulk
// exchange or control transfer, the bus time of the answer packets collected
// by queued IN transfers after the first of each exchange, 9 clocks per I2C
// byte at the chosen speed, the stream pauses and the protocol waits. The tool's own CPU time is measured, without
// the time the chip model spends decoding.
//
//   usb_transport_bench [--rtt-ms 1.0] [--speed 0..3]   (speed 3 = 750 kHz, the default)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench_clock.h"
#include "converter/converter_session.h"
#include "ch341_chip_model.h"
#include "converter_workloads.h"
#include "sim_usb_host.h"
#include "usb/usb_bridge.h"

namespace cv1::bench {
namespace {

// Keeps the chip model's CPU time apart from the tool's.
class MeteredDevice final : public usb::UsbDevice {
public:
    MeteredDevice(std::unique_ptr<usb::UsbDevice> inner, double& modelCpu) : inner_(std::move(inner)), modelCpu_(modelCpu) {}
    usb::UsbResult exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in, std::uint32_t timeoutMs) override {
        const double start = threadCpuSeconds();
        const usb::UsbResult result = inner_->exchange(out, in, timeoutMs);
        modelCpu_ += threadCpuSeconds() - start;
        return result;
    }
    usb::UsbResult readIn(std::span<std::uint8_t> buffer, std::size_t& got, std::uint32_t timeoutMs) override {
        return inner_->readIn(buffer, got, timeoutMs);
    }
    usb::UsbResult controlIn(std::uint8_t request, std::span<std::uint8_t> data) override {
        return inner_->controlIn(request, data);
    }

private:
    std::unique_ptr<usb::UsbDevice> inner_;
    double& modelCpu_;
};

class MeteredHost final : public usb::UsbHost {
public:
    MeteredHost(std::unique_ptr<usb::UsbHost> inner, double& modelCpu) : inner_(std::move(inner)), modelCpu_(modelCpu) {}
    std::vector<usb::UsbDeviceInfo> devices() override { return inner_->devices(); }
    usb::OpenResult open(const std::string& path) override {
        usb::OpenResult opened = inner_->open(path);
        if (opened.device) opened.device = std::make_unique<MeteredDevice>(std::move(opened.device), modelCpu_);
        return opened;
    }
    void watch(HotplugRoutine routine) override { inner_->watch(std::move(routine)); }

private:
    std::unique_ptr<usb::UsbHost> inner_;
    double& modelCpu_;
};

struct Figures {
    std::uint64_t roundTrips = 0;
    std::uint64_t queuedPackets = 0;
    double queuedS = 0;
    std::uint64_t busBytes = 0;
    double modeledS = 0;
    double floorS = 0;
    double toolCpuS = 0;
};

Figures runOnce(const Workload& workload, bool combine, double rttMs, std::uint32_t speed) {
    sim::SimOptions options;
    options.model = workload.model;
    options.blankFlash = workload.blankFlash;
    auto ownedClock = std::make_unique<ModelClock>();
    ModelClock& clock = *ownedClock;
    auto chip = std::make_shared<sim::Ch341ChipModel>(options, clock);
    double modelCpu = 0;
    ConverterSession session(
        std::move(ownedClock),
        std::make_unique<usb::UsbBridge>(
            std::make_unique<MeteredHost>(std::make_unique<sim::SimUsbHost>(chip, true), modelCpu), std::nullopt,
            combine));
    session.connect(speed);
    ConverterBus& bus = session.bus();

    chip->clearTraffic();
    clock.waitedMs = 0;
    modelCpu = 0;
    const double cpuStart = threadCpuSeconds();
    const bool ended = workload.run(bus);
    const double cpu = threadCpuSeconds() - cpuStart;
    if (!chip->faults().empty()) {
        std::fprintf(stderr, "chip model fault: %s\n", chip->faults().front().c_str());
        std::exit(1);
    }
    if (!ended) {
        std::fprintf(stderr, "%s did not end as it should (%s transport)\n", workload.name.c_str(),
                     combine ? "combined" : "separate");
        std::exit(1);
    }

    const sim::UsbTraffic& traffic = chip->traffic();
    Figures figures;
    figures.roundTrips = traffic.roundTrips + traffic.controlTransfers;
    figures.queuedPackets = traffic.queuedPackets;
    figures.queuedS = static_cast<double>(traffic.queuedPackets) * sim::UsbTraffic::QueuedPacketUs * 1e-6;
    figures.busBytes = traffic.busBytes;
    figures.floorS = (traffic.busTimeUs + static_cast<double>(traffic.pauseUs)) * 1e-6 + clock.waitedMs * 1e-3;
    figures.modeledS = figures.floorS + static_cast<double>(figures.roundTrips) * rttMs * 1e-3 + figures.queuedS;
    figures.toolCpuS = cpu - modelCpu;
    return figures;
}

void print(const char* mode, const Figures& f) {
    std::printf("  %-22s %9llu %9llu %8.3f %10llu %10.3f %9.3f %7.2fx %9.1f %7.3f%%\n", mode,
                static_cast<unsigned long long>(f.roundTrips), static_cast<unsigned long long>(f.queuedPackets),
                f.queuedS, static_cast<unsigned long long>(f.busBytes), f.modeledS, f.floorS, f.modeledS / f.floorS,
                f.toolCpuS * 1e3, 100 * f.toolCpuS / f.modeledS);
}

}  // namespace
}  // namespace cv1::bench

int main(int argc, char** argv) {
    using namespace cv1::bench;
    double rttMs = 1.0;
    std::uint32_t speed = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rtt-ms") == 0) rttMs = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--speed") == 0) speed = static_cast<std::uint32_t>(std::atoi(argv[i + 1])) & 3;
        else {
            std::fprintf(stderr, "usage: %s [--rtt-ms MS] [--speed 0..3]\n", argv[0]);
            return 2;
        }
    }
    static const char* const SpeedNames[] = {"20 kHz", "100 kHz", "400 kHz", "750 kHz"};
    std::printf("USB round trip %.2f ms per exchange, %.0f us per queued answer packet, I2C at %s, 9 clocks per byte\n\n",
                rttMs, cv1::sim::UsbTraffic::QueuedPacketUs, SpeedNames[speed]);
    std::printf("  %-22s %9s %9s %8s %10s %10s %9s %8s %9s %8s\n", "transport", "trips", "queued", "queued s",
                "bus bytes", "modeled s", "floor s", "ratio", "tool ms", "CPU");
    for (const Workload& workload : converterWorkloads()) {
        std::printf("%s\n", workload.name.c_str());
        const Figures separate = runOnce(workload, false, rttMs, speed);
        const Figures combined = runOnce(workload, true, rttMs, speed);
        print("(a) transfer per access", separate);
        print("(b) combined", combined);
        std::printf("  (b) is %.1fx faster than (a)\n\n", separate.modeledS / combined.modeledS);
    }
    return 0;
}
