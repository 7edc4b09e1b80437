// The first-contact checks on the USB path where only the USB host can show
// the fault: permission, the choice among several bridges, a port without one.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backends/bridge_doctor.h"
#include "ch341_chip_model.h"
#include "sim_usb_host.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

struct HostFault {
    const char* name;
    std::function<void(sim::SimUsbHost&)> arrange;
    std::optional<std::string> path;
    std::string failingCheck;
    std::string found;
    std::string fix;
};

void PrintTo(const HostFault& c, std::ostream* os) { *os << c.name; }

class DoctorHostFault : public ::testing::TestWithParam<HostFault> {};

TEST_P(DoctorHostFault, StopsAtTheCheckThatFailedWithItsFix) {
    auto clock = std::make_unique<VirtualClock>();
    auto chip = std::make_shared<sim::Ch341ChipModel>(sim::SimOptions{}, *clock);
    auto host = std::make_unique<sim::SimUsbHost>(chip, true);
    GetParam().arrange(*host);
    const std::vector<DoctorCheck> checks =
        runDoctor({parseBridgeChoice("usb"), {}, 1}, std::move(clock), UsbTarget{std::move(host), GetParam().path});

    ASSERT_FALSE(checks.empty());
    EXPECT_FALSE(allPassed(checks));
    const DoctorCheck& last = checks.back();
    EXPECT_EQ(last.name, GetParam().failingCheck);
    EXPECT_EQ(last.result, DoctorCheck::Result::Failed);
    EXPECT_NE(last.found.find(GetParam().found), std::string::npos) << last.found;
    EXPECT_NE(last.fix.find(GetParam().fix), std::string::npos) << last.fix;
    for (std::size_t i = 0; i + 1 < checks.size(); ++i) EXPECT_EQ(checks[i].result, DoctorCheck::Result::Passed);
    EXPECT_TRUE(chip->i2cTrace().empty()) << "nothing reached the converter";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoctorHostFault,
    ::testing::Values(
        HostFault{"NoPermission", [](sim::SimUsbHost& host) { host.denyAccess(true); }, std::nullopt,
                  "permission to open it", "no permission to open /dev/bus/usb/001/002", "udevadm control --reload-rules"},
        HostFault{"TwoBridges",
                  [](sim::SimUsbHost& host) { host.addDevice({"3-2", "/dev/bus/usb/003/004", 0x1A86, 0x5512}); },
                  std::nullopt, "bridge found", "several CH341 bridges are plugged in, at ports 3-2, 1-1",
                  "--bridge usb:3-2"},
        HostFault{"NoBridgeAtThePort", [](sim::SimUsbHost&) {}, "2-7", "bridge found",
                  "no CH341 bridge at USB port 2-7; CH341 bridges at ports 1-1", "--bridge usb:PORT"},
        HostFault{"CloneWithOtherEndpoints",
                  [](sim::SimUsbHost& host) { host.presentEndpoints({{0x01, 64, true}, {0x81, 64, true}}); },
                  std::nullopt, "the chip's endpoints", "but OUT 0x01 of 64 bytes, IN 0x81 of 64 bytes",
                  "bulk endpoints 0x02 and 0x82 of 32 bytes"}),
    [](const ::testing::TestParamInfo<HostFault>& info) { return std::string(info.param.name); });

// With a port named, the other bridge is listed but the chosen one is checked
// all the way to its flash.
TEST(Doctor, APortPicksOneOfTwoBridgesAndEveryCheckPasses) {
    auto clock = std::make_unique<VirtualClock>();
    auto chip = std::make_shared<sim::Ch341ChipModel>(sim::SimOptions{}, *clock);
    auto host = std::make_unique<sim::SimUsbHost>(chip, true);
    host->addDevice({"3-2", "/dev/bus/usb/003/004", 0x1A86, 0x5512});
    const std::vector<DoctorCheck> checks = runDoctor({parseBridgeChoice("usb:1-1"), {}, 1}, std::move(clock),
                                                      UsbTarget{std::move(host), std::string(sim::SimUsbHost::DefaultPath)});
    ASSERT_EQ(checks.size(), 10u);
    EXPECT_TRUE(allPassed(checks));
    EXPECT_NE(checks.front().found.find("others at ports 3-2, 1-1"), std::string::npos) << checks.front().found;
    EXPECT_TRUE(chip->faults().empty()) << chip->faults().front();
}

}  // namespace
}  // namespace cv1::test
