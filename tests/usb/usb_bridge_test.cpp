#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/connection_monitor.h"
#include "converter/converter_bus.h"
#include "converter/flash_controller.h"
#include "flash_sequences.h"
#include "ch341_chip_model.h"
#include "firmware/firmware_update.h"
#include "firmware/state_cells_progress.h"
#include "firmware/update_worker.h"
#include "hex_writer.h"
#include "startable_firmware.h"
#include "operator/scripted_operator.h"
#include "sim_bridge.h"
#include "sim_usb_host.h"
#include "transfer/edid_study.h"
#include "transfer/edid_write.h"
#include "usb/usb_bridge.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using usb::UsbResult;

// Notes how many transactions had reached the converter at each protocol
// wait, so a wait can be shown to come after the writes before it.
class WaitRecorder final : public Clock {
public:
    explicit WaitRecorder(std::function<std::size_t()> transactions) : transactions_(std::move(transactions)) {}
    void sleepMs(std::uint32_t milliseconds) override {
        waits.push_back({milliseconds, transactions_()});
        nowMs_ += milliseconds;
    }
    std::uint64_t monotonicMs() const override { return nowMs_; }
    std::vector<std::pair<std::uint32_t, std::size_t>> waits;

private:
    std::function<std::size_t()> transactions_;
    std::uint64_t nowMs_ = 0;
};

// The USB bridge on the chip model, with the converter bus on top.
struct UsbRig {
    explicit UsbRig(sim::SimOptions options = {}, bool combine = true)
        : chip(std::make_shared<sim::Ch341ChipModel>(options, clock)),
          host(new sim::SimUsbHost(chip, !options.absent)),
          bridge(std::unique_ptr<usb::UsbHost>(host), std::nullopt, combine),
          clock([this] { return chip->i2cTrace().size(); }),
          bus(bridge, cells, clock) {}

    void connect() {
        StartBridge(bus);
        ConnectionMonitor(bus, BaseCaptionText).tick(3);
    }

    StateCells cells;
    std::shared_ptr<sim::Ch341ChipModel> chip;
    sim::SimUsbHost* host;  // owned by the bridge
    usb::UsbBridge bridge;
    WaitRecorder clock;
    ConverterBus bus;
};

// A flash session in the shape of the firmware programming: open, erase with
// its wait, chunks prepared, sent and committed, then a read back and a reset.
Bytes programAndReadBack(ConverterBus& bus) {
    const auto hold = bus.exclusive();
    WritePairs(bus, FlashOpenTable);
    const std::array<std::uint8_t, 18> erase = {0xFF, 0xE0, 0xEE, 0x01, 0x5A, 0x04, 0x5A, 0x00, 0x5B,
                                                0x00, 0x5C, 0x00, 0x5D, 0x00, 0x5A, 0x01, 0x5A, 0x00};
    WritePairs(bus, erase);
    bus.clock().sleepMs(500);
    WritePairs(bus, FlashModeTable);
    for (std::uint32_t offset = 0; offset < 8 * 32; offset += 32) {
        const std::array<std::uint8_t, 12> prepare = {0x5A, 0x04, 0x5A, 0x00, 0x5E, 0xDF, 0x5A, 0x20, 0x5A, 0x00, 0x58, 0x21};
        WritePairs(bus, prepare);
        Bytes chunk(32);
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(offset + i * 7);
        bus.WriteDataPort(chunk);
        const std::array<std::uint8_t, 10> commit = {0x5B, 0x00, 0x5C, 0x00, 0x5D, 0x00, 0x5A, 0x10, 0x5A, 0x00};
        WritePairs(bus, withFlashAddress(commit, 0, offset));
    }
    Bytes back(8 * 32 + 5);
    NoProgress progress;
    FlashController(bus).readBlock(0, back, progress);
    bus.ResetPulse(Model::Emulator);
    return back;
}

std::vector<std::pair<Bytes, Bytes>> transactions(const std::vector<sim::BusTransaction>& trace) {
    std::vector<std::pair<Bytes, Bytes>> all;
    for (const sim::BusTransaction& t : trace) all.emplace_back(t.write, t.read);
    return all;
}

// The transactions with each run of identical reads (a status polled until it
// changes) taken as one, and the waits at the points of that traffic: how
// often a status is polled depends on the converter's time, which combined
// transfers spend less of.
struct PolledTraffic {
    std::vector<std::pair<Bytes, Bytes>> transactions;
    std::vector<std::pair<std::uint32_t, std::size_t>> waits;
    bool operator==(const PolledTraffic&) const = default;
};

PolledTraffic polled(const std::vector<sim::BusTransaction>& trace,
                     const std::vector<std::pair<std::uint32_t, std::size_t>>& waits) {
    PolledTraffic traffic;
    std::vector<std::size_t> keptBefore{0};
    for (const sim::BusTransaction& t : trace) {
        const bool repeatedRead = !t.read.empty() && !traffic.transactions.empty() &&
                                  traffic.transactions.back() == std::pair(t.write, t.read);
        if (!repeatedRead) traffic.transactions.emplace_back(t.write, t.read);
        keptBefore.push_back(traffic.transactions.size());
    }
    for (const auto& [ms, at] : waits) traffic.waits.emplace_back(ms, keptBefore.at(at));
    return traffic;
}

TEST(UsbBridge, BatchedUnbatchedAndInProcessTrafficAreTheSameTransactionByTransaction) {
    UsbRig batched;
    UsbRig unbatched({}, false);
    batched.connect();
    unbatched.connect();
    StateCells cells;
    VirtualClock clock;
    sim::SimBridge reference{sim::SimOptions{}, clock};
    ConverterBus referenceBus(reference, cells, clock);
    StartBridge(referenceBus);
    ConnectionMonitor(referenceBus, BaseCaptionText).tick(3);

    batched.chip->clearTraffic();
    unbatched.chip->clearTraffic();
    const std::size_t before = batched.chip->i2cTrace().size();
    const Bytes batchedBack = programAndReadBack(batched.bus);
    const Bytes unbatchedBack = programAndReadBack(unbatched.bus);
    const Bytes referenceBack = programAndReadBack(referenceBus);

    EXPECT_TRUE(batched.chip->faults().empty()) << batched.chip->faults().front();
    EXPECT_EQ(transactions(batched.chip->i2cTrace()), transactions(unbatched.chip->i2cTrace()));
    EXPECT_EQ(transactions(batched.chip->i2cTrace()), transactions(reference.i2cTrace()));
    EXPECT_EQ(batchedBack, referenceBack);
    EXPECT_EQ(unbatchedBack, referenceBack);
    for (std::uint32_t address = 0; address < 300; ++address)
        ASSERT_EQ(batched.chip->converter().flash().read(address), reference.converter().flash().read(address)) << address;
    EXPECT_EQ(batched.chip->converter().refusedFlashCommands(), 0u);
    EXPECT_EQ(batched.chip->converter().restarts(), 1u);

    // Every transaction before a wait reached the converter before the wait.
    EXPECT_EQ(batched.clock.waits, unbatched.clock.waits);
    ASSERT_EQ(batched.clock.waits.size(), 2u);
    EXPECT_EQ(batched.clock.waits[0].second - before, 16u / 2 + 18u / 2);

    const std::uint64_t combined = batched.chip->traffic().roundTrips;
    const std::uint64_t separate = unbatched.chip->traffic().roundTrips;
    // Every OUT packet with a transaction in it answers its acknowledge
    // status in an IN packet of its own, collected in the same round trip.
    EXPECT_LT(combined * 5, separate) << combined << " against " << separate;
    // Seven chunk commits are followed by the next chunk's write enable (628
    // us), the last by the read-back's execute (2198 us), in whole
    // milliseconds.
    EXPECT_EQ(batched.chip->traffic().pauseUs, 7u * 1000 + 3000);
    EXPECT_EQ(unbatched.chip->traffic().pauseUs, 0u);
}

// What the tool's own long operations gave: the update's end, the EDID
// write's result and the studied bytes.
struct OperationResults {
    bool updated;
    bool edidWritten;
    Bytes studied;
    bool operator==(const OperationResults&) const = default;
};

OperationResults runToolOperations(ConverterBus& bus, Model model) {
    bus.cells().ModelFlag.store(model);
    const Bytes image = closedCodeBank(patternBytes(model == Model::Split ? 0x9000 : 0x10000, 3));
    firmware::StateCellsProgress progress(bus.cells());
    ScriptedOperator op;
    OperationContext context{bus, bus.cells(), op, op};
    OperationResults results;
    results.updated = firmware::RunFirmwareUpdate(bus, model, image, progress).succeeded();
    results.edidWritten = transfer::TransferEdid(context, patternBytes(256, 4)).succeeded();
    results.studied = transfer::StudyEdid(context, 0).data;
    return results;
}

TEST(UsbBridge, ToolOperationsBatchedUnbatchedAndInProcessAreTheSameTransactionByTransaction) {
    for (const Model model : {Model::Split, Model::Emulator}) {
        SCOPED_TRACE(model == Model::Split ? "split" : "emulator");
        sim::SimOptions options;
        options.model = model;
        UsbRig batched(options);
        UsbRig unbatched(options, false);
        batched.connect();
        unbatched.connect();
        StateCells cells;
        VirtualClock clock;
        sim::SimBridge reference{options, clock};
        ConverterBus referenceBus(reference, cells, clock);
        StartBridge(referenceBus);
        ConnectionMonitor(referenceBus, BaseCaptionText).tick(3);

        const OperationResults inProcess = runToolOperations(referenceBus, model);
        EXPECT_TRUE(inProcess.updated);
        EXPECT_TRUE(inProcess.edidWritten);
        ASSERT_FALSE(inProcess.studied.empty());
        EXPECT_EQ(runToolOperations(batched.bus, model), inProcess);
        EXPECT_EQ(runToolOperations(unbatched.bus, model), inProcess);

        EXPECT_TRUE(batched.chip->faults().empty()) << batched.chip->faults().front();
        // The waits came at the same points of the traffic.
        const PolledTraffic batchedTraffic = polled(batched.chip->i2cTrace(), batched.clock.waits);
        EXPECT_EQ(batchedTraffic, polled(unbatched.chip->i2cTrace(), unbatched.clock.waits));
        EXPECT_EQ(batchedTraffic.transactions, polled(reference.i2cTrace(), {}).transactions);
        for (sim::Ch341ChipModel* chip : {batched.chip.get(), unbatched.chip.get()}) {
            EXPECT_EQ(chip->converter().ignoredWhileBusy(), reference.converter().ignoredWhileBusy());
            EXPECT_EQ(chip->converter().refusedFlashCommands(), 0u);
            for (std::uint32_t address = 0; address < sim::FlashMemory::Size; ++address)
                ASSERT_EQ(chip->converter().flash().read(address), reference.converter().flash().read(address)) << address;
        }
    }
}

// Combined transfers drop the USB round trips that spaced the flash steps
// out; the update must still take every protocol wait and pace the steps that
// go without one, or the flash is found busy (a lost page, a lost write
// enable or a command ignored). A "DP Split" erase (150 ms) outlasts its
// first 100 ms wait, so each takes one status poll of 50 ms.
TEST(UsbBridge, CombinedFirmwareUpdateTakesEveryWaitAndNeverFindsTheFlashBusy) {
    struct Case {
        Model model;
        std::size_t imageBytes;
        std::vector<std::uint32_t> waitsMs;
    };
    std::vector<std::uint32_t> splitWaits;
    for (int block = 0; block < 8; ++block) splitWaits.insert(splitWaits.end(), {100, 50});
    splitWaits.insert(splitWaits.end(), {100, 3, 10});  // the last: the reset pulse that starts the new firmware
    for (const Case& c : {Case{Model::Split, 0x9000, splitWaits}, Case{Model::Emulator, 0x10000, {500, 500, 10}}}) {
        SCOPED_TRACE(modelName(c.model));
        sim::SimOptions options;
        options.model = c.model;
        ASSERT_EQ(options.eraseBusyMs, 150u);
        UsbRig rig(options);
        rig.connect();
        ASSERT_EQ(rig.chip->speed(), 3u) << "the fastest I2C clock leaves the least time between accesses";
        const std::size_t waitsBefore = rig.clock.waits.size();
        firmware::StateCellsProgress progress(rig.cells);
        EXPECT_TRUE(
            firmware::RunFirmwareUpdate(rig.bus, c.model, closedCodeBank(patternBytes(c.imageBytes, 5)), progress).succeeded());
        std::vector<std::uint32_t> waitsMs;
        for (std::size_t i = waitsBefore; i < rig.clock.waits.size(); ++i) waitsMs.push_back(rig.clock.waits[i].first);
        EXPECT_EQ(waitsMs, c.waitsMs);
        EXPECT_EQ(rig.chip->converter().ignoredWhileBusy(), 0u);
        EXPECT_EQ(rig.chip->converter().refusedFlashCommands(), 0u);
        EXPECT_TRUE(rig.chip->faults().empty());
    }
}

TEST(UsbBridge, WritesQueuedWhenAnErrorEndsTheOperationStillGoOut) {
    UsbRig rig;
    rig.connect();
    const std::size_t before = rig.chip->i2cTrace().size();
    try {
        const auto hold = rig.bus.exclusive();
        rig.bus.WriteRegister(0x10, 0x11);
        rig.bus.WriteRegister(0x11, 0x22);
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rig.chip->i2cTrace().size(), before + 2);
    EXPECT_EQ(rig.chip->converter().registerValue(0xE0, 0x11), 0x22);
}

TEST(UsbBridge, ConnectsReadsTheVersionAndDrivesTheResetLine) {
    UsbRig rig;
    rig.connect();
    EXPECT_EQ(rig.cells.ChipVersion, 0x30u);
    EXPECT_EQ(rig.cells.DeviceNotifyState, DeviceEvent::Arrived);
    EXPECT_EQ(rig.chip->speed(), 3u);

    rig.bus.SetResetLine(0);
    EXPECT_EQ(rig.chip->pins() & 0x400, 0u);
    EXPECT_EQ(rig.chip->pins() & 0xFF, 0xFFu) << "other pins are written back as they were";
    rig.bus.SetResetLine(1);
    EXPECT_NE(rig.chip->pins() & 0x400, 0u);
    EXPECT_EQ(rig.chip->converter().restarts(), 1u);
}

struct OpenProblem {
    const char* name;
    std::function<void(sim::SimUsbHost&)> arrange;
    std::optional<std::string> path;
    std::string message;
};

void PrintTo(const OpenProblem& c, std::ostream* os) { *os << c.name; }

class UsbOpenProblem : public ::testing::TestWithParam<OpenProblem> {};

TEST_P(UsbOpenProblem, LeavesTheBridgeAbsentWithOneClearLine) {
    VirtualClock clock;
    auto chip = std::make_shared<sim::Ch341ChipModel>(sim::SimOptions{}, clock);
    auto* host = new sim::SimUsbHost(chip, true);
    GetParam().arrange(*host);
    usb::UsbBridge bridge(std::unique_ptr<usb::UsbHost>(host), GetParam().path);
    EXPECT_FALSE(bridge.CH341OpenDevice(0));
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0u);
    const std::array<std::uint8_t, 3> frame{0x9E, 0x10, 0x01};
    EXPECT_FALSE(bridge.CH341StreamI2C(0, frame, {}));
    EXPECT_NE(bridge.loadProblem().find(GetParam().message), std::string::npos) << bridge.loadProblem();
    EXPECT_EQ(bridge.loadProblem().find('\n'), std::string::npos);
    EXPECT_TRUE(chip->i2cTrace().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsbOpenProblem,
    ::testing::Values(
        OpenProblem{"TwoBridges",
                    [](sim::SimUsbHost& host) { host.addDevice({"3-2", "/dev/bus/usb/003/004", 0x1A86, 0x5512}); },
                    std::nullopt, "several CH341 bridges are plugged in (at ports 3-2, 1-1); choose one with --bridge usb:3-2"},
        OpenProblem{"OtherDeviceAtThePort",
                    [](sim::SimUsbHost& host) { host.addDevice({"2-4.2", "/dev/bus/usb/002/009", 0x046D, 0xC52B}); },
                    "2-4.2", "the USB device at port 2-4.2 is 046D:C52B, not a CH341 bridge"},
        OpenProblem{"NothingAtThePort", [](sim::SimUsbHost&) {}, "2-7", "no USB device at port 2-7"},
        OpenProblem{"NoPermission", [](sim::SimUsbHost& host) { host.denyAccess(true); }, std::nullopt,
                    "no permission to open /dev/bus/usb/001/002"},
        OpenProblem{"GoneBetweenListingAndOpening", [](sim::SimUsbHost& host) { host.vanishOnOpen(); }, std::nullopt,
                    "went away while it was being opened"},
        OpenProblem{"NoneAtAll", [](sim::SimUsbHost& host) { host.unplug(); }, std::nullopt,
                    "no CH341 bridge (USB 1A86:5512) is plugged in"},
        // Clones whose stream would go out in other packets or to other
        // endpoints: refused before anything is sent.
        OpenProblem{"CloneWith64BytePackets",
                    [](sim::SimUsbHost& host) { host.presentEndpoints({{0x02, 64, true}, {0x82, 64, true}}); },
                    std::nullopt, "but OUT 0x02 of 64 bytes, IN 0x82 of 64 bytes: a clone with other descriptors"},
        OpenProblem{"CloneWithOtherAddresses",
                    [](sim::SimUsbHost& host) { host.presentEndpoints({{0x01, 32, true}, {0x81, 32, true}}); },
                    std::nullopt, "but OUT 0x01 of 32 bytes, IN 0x81 of 32 bytes"},
        OpenProblem{"CloneWithInterruptEndpoints",
                    [](sim::SimUsbHost& host) { host.presentEndpoints({{0x02, 32, false}, {0x82, 32, false}}); },
                    std::nullopt, "OUT 0x02 (not bulk) of 32 bytes"},
        OpenProblem{"NoEndpoints", [](sim::SimUsbHost& host) { host.presentEndpoints({}); }, std::nullopt,
                    "IN 0x82 of 32 bytes) but none"}),
    [](const ::testing::TestParamInfo<OpenProblem>& info) { return std::string(info.param.name); });

// The stream commands need chip version 0x20 or later: below it the chip is
// refused when opened, and nothing is sent to it on the bulk endpoints.
TEST(UsbBridge, OpensAChipOfVersion0x20OrLaterOnly) {
    for (const std::uint16_t version : {0x00, 0x14, 0x1F, 0x20, 0x30}) {
        SCOPED_TRACE(version);
        VirtualClock clock;
        sim::SimOptions options;
        options.chipVersion = version;
        auto chip = std::make_shared<sim::Ch341ChipModel>(options, clock);
        usb::UsbBridge bridge(std::make_unique<sim::SimUsbHost>(chip, true), std::nullopt);
        const bool usable = version >= 0x20;
        EXPECT_EQ(bridge.CH341OpenDevice(0), usable);
        EXPECT_EQ(bridge.CH341GetVerIC(0), usable ? version : 0u);
        if (usable) {
            EXPECT_EQ(bridge.loadProblem(), "");
        } else {
            EXPECT_NE(bridge.loadProblem().find("need version 0x20 or later"), std::string::npos) << bridge.loadProblem();
            EXPECT_EQ(chip->traffic().streamBytes, 0u);
        }
    }
}

TEST(UsbBridge, PortPicksOneOfTwoBridgesAndTheOtherOnesEventsPassBy) {
    VirtualClock clock;
    auto chip = std::make_shared<sim::Ch341ChipModel>(sim::SimOptions{}, clock);
    auto* host = new sim::SimUsbHost(chip, true);
    host->addDevice({"3-2", "/dev/bus/usb/003/004", 0x1A86, 0x5512});
    usb::UsbBridge bridge{std::unique_ptr<usb::UsbHost>(host), std::string(sim::SimUsbHost::DefaultPath)};
    StateCells cells;
    bridge.CH341SetDeviceNotify(0, [&](std::uint32_t event) { OnDeviceNotify(cells, event); });
    EXPECT_TRUE(bridge.CH341OpenDevice(0));
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0x30u);

    cells.DeviceNotifyState = DeviceEvent::Arrived;
    host->removeDevice("3-2");
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Arrived);
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0x30u);
}

TEST(UsbBridge, AnotherBridgeLeavingDoesNotCloseTheOneInUse) {
    VirtualClock clock;
    auto chip = std::make_shared<sim::Ch341ChipModel>(sim::SimOptions{}, clock);
    auto* host = new sim::SimUsbHost(chip, true);
    usb::UsbBridge bridge(std::unique_ptr<usb::UsbHost>(host), std::nullopt);
    StateCells cells;
    bridge.CH341SetDeviceNotify(0, [&](std::uint32_t event) { OnDeviceNotify(cells, event); });
    ASSERT_TRUE(bridge.CH341OpenDevice(0));
    host->addDevice({"3-2", "/dev/bus/usb/003/004", 0x1A86, 0x5512});
    cells.DeviceNotifyState = DeviceEvent::Arrived;
    host->removeDevice("3-2");
    EXPECT_EQ(cells.DeviceNotifyState, DeviceEvent::Arrived);
    EXPECT_EQ(bridge.CH341GetVerIC(0), 0x30u);
}

TEST(UsbBridge, UnplugMidOperationIsARemovalAndAReplugConnectsAgain) {
    sim::SimOptions options;
    options.unplugAfter = 60;
    UsbRig rig(options);
    rig.connect();
    ASSERT_EQ(rig.cells.DeviceNotifyState, DeviceEvent::Arrived);

    Bytes block(4096, 0x5A);
    NoProgress progress;
    FlashController(rig.bus).readBlock(0, block, progress);
    EXPECT_EQ(rig.cells.DeviceNotifyState, DeviceEvent::Removed);
    EXPECT_EQ(rig.bridge.CH341GetVerIC(0), 0u);
    EXPECT_NE(rig.bridge.loadProblem().find("was unplugged"), std::string::npos) << rig.bridge.loadProblem();
    EXPECT_LT(rig.chip->i2cTrace().size(), 200u) << "transfers went on after the unplug";

    rig.host->plug();
    EXPECT_EQ(rig.cells.DeviceNotifyState, DeviceEvent::Arrived);
    ConnectionMonitor monitor(rig.bus, BaseCaptionText);
    const ConnectionChange change = monitor.tick(1);
    EXPECT_EQ(rig.cells.ChipVersion, 0x30u);
    EXPECT_EQ(change.model, Model::Emulator);
}

// A stall, a short answer or a timeout leaves the chip's stream out of step:
// the device is given up like an unplugged one, with a line saying what to do,
// and opens again when it arrives anew.
TEST(UsbBridge, AFailedTransferDisconnectsWithOneClearLine) {
    for (const UsbResult failure : {UsbResult::Stalled, UsbResult::Short, UsbResult::TimedOut, UsbResult::Failed}) {
        UsbRig rig;
        rig.connect();
        rig.host->failNextTransfer(failure);
        std::array<std::uint8_t, 1> value{0x77};
        const std::array<std::uint8_t, 2> frame{0x9E, 0x89};
        EXPECT_FALSE(rig.bridge.CH341StreamI2C(0, frame, value)) << usb::describe(failure);
        EXPECT_EQ(value[0], 0x77) << "a failed read leaves the destination as it was";
        EXPECT_EQ(rig.cells.DeviceNotifyState, DeviceEvent::Removed) << usb::describe(failure);
        EXPECT_EQ(rig.bridge.CH341GetVerIC(0), 0u);
        EXPECT_NE(rig.bridge.loadProblem().find(std::string("stopped answering (") + usb::describe(failure) +
                                                "); unplug it and plug it in again"),
                  std::string::npos)
            << rig.bridge.loadProblem();

        rig.host->unplug();
        rig.host->plug();
        ConnectionMonitor(rig.bus, BaseCaptionText).tick(1);
        EXPECT_EQ(rig.cells.ChipVersion, 0x30u) << usb::describe(failure);
    }
}

std::uint8_t readRegister(ConverterBus& bus, std::uint8_t reg) {
    std::array<std::uint8_t, 1> value{0};
    bus.ReadRegisters(reg, value);
    return value[0];
}

// No converter behind the bridge: the bridge still answers, but every
// transaction fails, one by one or queued in a batch, and is counted as the
// in-process bridge counts it. Each still ends with its Stop.
TEST(UsbBridge, TransactionsNobodyAcknowledgesFailBatchedOrNot) {
    sim::SimOptions options;
    options.noConverter = true;
    UsbRig rig(options);
    StateCells cells;
    VirtualClock clock;
    sim::SimBridge reference{options, clock};
    ConverterBus referenceBus(reference, cells, clock);
    rig.connect();
    StartBridge(referenceBus);
    ConnectionMonitor(referenceBus, BaseCaptionText).tick(3);
    ASSERT_EQ(rig.cells.ChipVersion, 0x30u) << "the bridge itself answers";

    const std::uint64_t before = rig.bus.unansweredTransfers();
    const std::uint64_t referenceBefore = referenceBus.unansweredTransfers();
    for (ConverterBus* bus : {&rig.bus, &referenceBus}) {
        std::array<std::uint8_t, 3> version{0x11, 0x22, 0x33};
        bus->ReadRegisters(0x89, version);
        EXPECT_EQ(version, (std::array<std::uint8_t, 3>{0x11, 0x22, 0x33})) << "a failed read leaves its destination";
        WritePairs(*bus, FlashOpenTable);
    }
    const std::uint64_t expected = 1 + FlashOpenTable.size() / 2;
    EXPECT_EQ(rig.bus.unansweredTransfers() - before, expected);
    EXPECT_EQ(referenceBus.unansweredTransfers() - referenceBefore, expected);
    const std::array<std::uint8_t, 3> frame{0x9E, 0x10, 0x01};
    EXPECT_FALSE(rig.bridge.CH341StreamI2C(0, frame, {}));
    EXPECT_TRUE(rig.chip->faults().empty()) << rig.chip->faults().front();
    EXPECT_EQ(rig.cells.DeviceNotifyState, DeviceEvent::Arrived) << "an unanswered address is no USB failure";
}

// The bridge combines the flash opening's writes and learns that nobody
// acknowledged them only once it sends them; the update must not go on to
// erase and program into the void and fail only at the read-back.
TEST(UsbBridge, AnUpdateWithNoConverterStopsAfterTheFlashOpeningAndSaysWhy) {
    for (const Model model : {Model::Split, Model::Emulator}) {
        SCOPED_TRACE(model == Model::Split ? "split" : "emulator");
        sim::SimOptions options;
        options.model = model;
        options.noConverter = true;
        UsbRig rig(options);
        rig.connect();
        const std::size_t sentBefore = rig.chip->i2cTrace().size();
        ConverterArbiter arbiter;
        firmware::UpdateWorker worker;
        worker.start(rig.bus, model, patternBytes(model == Model::Split ? 0x9000 : 0x10000, 3),
                     std::move(*arbiter.tryBegin(ConverterWork::FirmwareUpdate).hold));
        worker.wait();
        const DeviceResult updated = *worker.result();
        EXPECT_FALSE(updated.succeeded());
        EXPECT_EQ(updated.text, firmware::ConverterSilentText);
        EXPECT_EQ(rig.chip->i2cTrace().size() - sentBefore, FlashOpenTable.size() / 2) << "more than the opening was sent";
        EXPECT_EQ(rig.cells.ProgressValue.load(), ProgressMark::Failed);
    }
}

// A session killed in the middle of an exchange left an answer in the chip;
// opening drops it, so the first read gets its own answer.
TEST(UsbBridge, OpeningDropsAnAnswerAnEarlierSessionLeftInTheChip) {
    sim::SimOptions options;
    options.staleAnswer = true;
    UsbRig rig(options);
    StartBridge(rig.bus);
    const ConnectionChange change = ConnectionMonitor(rig.bus, BaseCaptionText).tick(3);
    EXPECT_EQ(change.versionBytes, (FirmwareVersionBytes{1, 2, 10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(change.model, Model::Emulator);
    EXPECT_EQ(rig.bus.unansweredTransfers(), 0u);
    EXPECT_TRUE(rig.chip->faults().empty()) << rig.chip->faults().front();
}

// The chip refuses the pin command: the reset line stays high, the converter
// keeps running, and the bridge reports the pin change as failed.
TEST(UsbBridge, RefusedPinsStayAsTheyWereAndTheChangeFails) {
    sim::SimOptions options;
    options.pinsRefused = true;
    UsbRig rig(options);
    rig.connect();
    const std::uint32_t before = rig.chip->pins();

    EXPECT_FALSE(rig.bus.SetResetLine(0));
    EXPECT_EQ(rig.chip->pins(), before);
    EXPECT_EQ(rig.chip->converter().restarts(), 0u);
    EXPECT_TRUE(rig.chip->faults().empty()) << rig.chip->faults().front();
}

// A bridge unplugged with the converter's reset line low is powered afresh
// when plugged in again: pins and I2C clock as at power-on, and the converter
// answers again.
TEST(UsbBridge, AReplugReleasesAResetLineLeftLow) {
    UsbRig rig;
    rig.connect();
    const std::uint8_t running = readRegister(rig.bus, 0x89);
    ASSERT_NE(running, 0xFF);
    ASSERT_TRUE(rig.bus.SetResetLine(0));
    const std::uint64_t unanswered = rig.bus.unansweredTransfers();
    readRegister(rig.bus, 0x89);
    EXPECT_EQ(rig.bus.unansweredTransfers(), unanswered + 1) << "a converter in reset does not answer";
    ASSERT_NE(rig.chip->speed(), 1u);

    rig.host->unplug();
    rig.host->plug();
    EXPECT_NE(rig.chip->pins() & 0x400, 0u);
    EXPECT_EQ(rig.chip->speed(), 1u);
    EXPECT_EQ(rig.chip->converter().restarts(), 1u);
    ConnectionMonitor(rig.bus, BaseCaptionText).tick(3);
    EXPECT_EQ(rig.cells.ConverterConnected, 1);
    EXPECT_EQ(readRegister(rig.bus, 0x89), running);
}

}  // namespace
}  // namespace cv1::test
