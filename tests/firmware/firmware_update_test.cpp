// Starting an update: the refusals, the restart on the new image that ends
// every update, and the worker that reports through the shared cells on a
// thread of its own.

#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "firmware/firmware_update.h"
#include "firmware/update_worker.h"
#include "hex_writer.h"
#include "startable_firmware.h"

namespace cv1::test {
namespace {

using namespace cv1::firmware;

TEST(UpdateRefusal, NeedsAnArrivedDeviceAndALargeEnoughFile) {
    struct Case {
        DeviceEvent state;
        std::uint32_t size;
        std::optional<std::string> refusal;
    };
    const std::string usb = "Upgrade failed, please check if the USB cable is properly connected!";
    const Case cases[] = {
        {DeviceEvent::Arrived, 51'201, std::nullopt},
        {DeviceEvent::Arrived, 51'200, "File error!"},
        {DeviceEvent::Arrived, 0, "File error!"},
        {DeviceEvent::RemovePending, 100'000, usb},
        {DeviceEvent::Removed, 0, usb},
    };
    for (const Case& c : cases) EXPECT_EQ(UpdateRefusal(c.state, c.size), c.refusal) << eventCode(c.state) << " " << c.size;
}

// After the read-back the converter is reset, given up to 1 s to start the
// image, and read again: only firmware of the model programmed is a success.
// What it ran before the update says nothing of the new image.
struct RestartCase {
    const char* name;
    const char* words;
    Model programmed;
    bool splitImageClosed;  // the "DP Split" image ends its code bank in its check value
    std::string reason;     // empty: success
    ConverterFound foundAfter;
    NextStepFor next = {};  // what the failure leaves its front end to word
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class UpdateRestart : public ::testing::TestWithParam<RestartCase> {};

class ShownNowhere final : public ProgressDisplay {
public:
    void ShowProgress(const std::string&, std::int32_t) override {}
};

TEST_P(UpdateRestart, EndsAsTheRestartedConverterAnswers) {
    const RestartCase& c = GetParam();
    VirtualClock clock;
    sim::SimBridge bridge(sim::parseSimOptions(c.words), clock);
    StateCells cells;
    ConverterBus bus(bridge, cells, clock);
    bridge.CH341OpenDevice(0);
    cells.ChipVersion = bridge.CH341GetVerIC(0);
    cells.DeviceNotifyState = DeviceEvent::Arrived;
    cells.Found = ConverterFound::Firmware;  // it ran firmware before the update
    ASSERT_TRUE(bridge.converter().firmwareRuns());
    const Bytes split = patternBytes(0x10000, 12);
    const FirmwareImage image = c.programmed == Model::Emulator
                                    ? BuildEmulatorImage(HexWriter().block(0, patternBytes(0x9000, 13), 32).end().text())
                                    : (c.splitImageClosed ? closedCodeBank(split) : split);
    ShownNowhere progress;
    const DeviceResult result = RunFirmwareUpdate(bus, c.programmed, image, progress);

    EXPECT_EQ(result.succeeded(), c.reason.empty());
    EXPECT_EQ(result.text, c.reason);
    EXPECT_EQ(result.next.step, c.next.step);
    EXPECT_EQ(result.next.model, c.next.model);
    const bool pinsRefused = std::string(c.words).find("pins-refused") != std::string::npos;
    EXPECT_EQ(bridge.converter().restarts(), pinsRefused ? 0u : 1u);
    EXPECT_EQ(cells.Found.load(), c.foundAfter);
    // The connection round reads the converter again after it restarted on
    // the new firmware (after a failure the window asks for that itself).
    EXPECT_EQ(cells.ConverterRestarted.load(), c.reason.empty());
    // Firmware that does not start is waited for, 10 reads 100 ms apart.
    const auto waits100 = std::count(clock.waits.begin(), clock.waits.end(), 100u);
    if (c.foundAfter == ConverterFound::NoFirmware) {
        EXPECT_GE(waits100, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, UpdateRestart,
    ::testing::Values(
        RestartCase{"SplitStartsItsImage", "split", Model::Split, true, "", ConverterFound::Firmware},
        RestartCase{"EmulatorStartsItsImage", "emulator", Model::Emulator, false, "", ConverterFound::Firmware},
        // A boot loader that takes its time: up to 1 s is waited for.
        RestartCase{"SplitStartsItLate", "split,boot-ms=250", Model::Split, true, "", ConverterFound::Firmware},
        RestartCase{"EmulatorTooSlowToStartIt", "emulator,boot-ms=1500", Model::Emulator, false,
                    FirmwareDoesNotStartText, ConverterFound::NoFirmware, NextStep::UpdateWithItsOwnFirmware},
        // Verified, but with no check value at the end of its code bank.
        RestartCase{"SplitDoesNotStartAnOpenBank", "split", Model::Split, false, FirmwareDoesNotStartText,
                    ConverterFound::NoFirmware, NextStep::UpdateWithItsOwnFirmware},
        // Forced onto the other model: the image starts, but the converter goes on as what it is.
        RestartCase{"SplitGivenAnEmulatorImage", "split", Model::Emulator, false,
                    OtherModelStartedText(Model::Emulator, Model::Split), ConverterFound::Firmware,
                    {NextStep::UpdateWithReportedModelsFirmware, Model::Split}},
        RestartCase{"EmulatorGivenASplitImage", "emulator", Model::Split, true,
                    OtherModelStartedText(Model::Split, Model::Emulator), ConverterFound::Firmware,
                    {NextStep::UpdateWithReportedModelsFirmware, Model::Emulator}},
        RestartCase{"ResetLineRefused", "emulator,pins-refused", Model::Emulator, false, FirmwareNotRestartedText,
                    ConverterFound::Firmware}),
    [](const auto& info) { return std::string(info.param.name); });

class UpdateWorkerTest : public BusFixture {};

TEST_F(UpdateWorkerTest, RunsOnItsOwnThreadAndLeavesTheResultInTheCells) {
    const FirmwareImage image = BuildEmulatorImage(HexWriter().block(0, patternBytes(0x800, 11)).end().text());
    cells.ProgressValue = 55;
    cells.DeviceNotifyState = DeviceEvent::Arrived;
    ConverterArbiter arbiter;
    {
        UpdateWorker worker;
        {
            auto held = bus.exclusive();  // keeps the worker from finishing meanwhile
            worker.start(bus, Model::Emulator, image, std::move(*arbiter.tryBegin(ConverterWork::FirmwareUpdate).hold));
            EXPECT_TRUE(arbiter.holding(ConverterWork::FirmwareUpdate));
            EXPECT_FALSE(arbiter.tryBegin(ConverterWork::FirmwareUpdate)) << "a second update started";
        }
    }  // waits for the worker
    EXPECT_FALSE(arbiter.busy()) << "the ended update still holds the converter";
    EXPECT_EQ(cells.ProgressValue.load(), ProgressMark::Verified);
    EXPECT_EQ(cells.ProgressCaption.get(), "Verifying");
    EXPECT_EQ(bridge.converter().flash().read(0xFFE0), image[0xFFE0]);
}

}  // namespace
}  // namespace cv1::test
