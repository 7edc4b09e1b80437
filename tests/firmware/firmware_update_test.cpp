// Starting an update: the refusals, and the worker that reports through the
// shared cells on a thread of its own.

#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "firmware/firmware_update.h"
#include "firmware/update_worker.h"
#include "hex_writer.h"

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
