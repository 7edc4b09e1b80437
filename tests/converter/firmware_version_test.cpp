#include <gtest/gtest.h>

#include <ostream>

#include "converter/firmware_version.h"
#include "bus_fixture.h"

namespace cv1::test {
namespace {

class FirmwareVersionTest : public BusFixture {
protected:
    void setVersionRegisters(const Bytes& five) {
        for (std::size_t i = 0; i < five.size(); ++i)
            bridge.converter().setRegister(0xE0, static_cast<std::uint8_t>(0x89 + i), five[i]);
    }
};

TEST_F(FirmwareVersionTest, ReadsBankE0Registers89To8DOneByteEach) {
    FirmwareVersionBytes bytes{};
    ReadFirmwareVersion(bus, bytes);

    const auto trace = bridge.i2cTrace();
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[0].write, (Bytes{0x9E, 0xFF, 0xE0}));
    for (std::uint8_t i = 0; i < 5; ++i) {
        EXPECT_EQ(trace[1 + i].write, (Bytes{0x9E, static_cast<std::uint8_t>(0x89 + i)}));
        EXPECT_EQ(trace[1 + i].read.size(), 1u);
    }
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0x01, 0x02, 0x0A, 0x00, 0x00}));
}

TEST_F(FirmwareVersionTest, EmulatorVersionGivesTheHexadecimalCaption) {
    FirmwareVersionBytes bytes{};
    ReadFirmwareVersion(bus, bytes);
    bridge.clearTrace();
    const VersionCaption version = BuildVersionCaption(bus, "Zorvan USB V2.10", bytes);
    EXPECT_EQ(version.caption, "Zorvan USB V2.10   <V01.02.0A.00.00.>");
    EXPECT_EQ(version.model, Model::Emulator);
    EXPECT_TRUE(bridge.i2cTrace().empty());
}

TEST_F(FirmwareVersionTest, SplitterVersionGivesTheDecimalCaptionFromRegister81) {
    setVersionRegisters({0, 0, 0, 0, 0});
    bridge.converter().setRegister(0xE0, 0x81, 1);
    bridge.converter().setRegister(0xE0, 0x82, 0);
    bridge.converter().setRegister(0xE0, 0x83, 5);
    FirmwareVersionBytes bytes{};
    ReadFirmwareVersion(bus, bytes);
    bridge.clearTrace();

    const VersionCaption version = BuildVersionCaption(bus, "Zorvan USB V2.10", bytes);
    EXPECT_EQ(version.caption, "Zorvan USB V2.10  <V105>");
    EXPECT_EQ(version.model, Model::Split);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{1, 0, 5}));
    const auto trace = bridge.i2cTrace();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].write, (Bytes{0x9E, 0xFF, 0xE0}));
    EXPECT_EQ(trace[1].write, (Bytes{0x9E, 0x81}));
    EXPECT_EQ(trace[1].read.size(), 3u);
}

struct CaptionCase {
    const char* name;
    Bytes versionRegisters;
    Bytes splitRegisters;
    const char* caption;
    Model model;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class CaptionFormTest : public FirmwareVersionTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionFormTest, TwoNonZeroBytesDecideTheForm) {
    const CaptionCase& c = GetParam();
    setVersionRegisters(c.versionRegisters);
    for (std::size_t i = 0; i < c.splitRegisters.size(); ++i)
        bridge.converter().setRegister(0xE0, static_cast<std::uint8_t>(0x81 + i), c.splitRegisters[i]);
    FirmwareVersionBytes bytes{};
    ReadFirmwareVersion(bus, bytes);
    const VersionCaption version = BuildVersionCaption(bus, "Base", bytes);
    EXPECT_EQ(version.caption, c.caption);
    EXPECT_EQ(version.model, c.model);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CaptionFormTest,
    ::testing::Values(CaptionCase{"ExactlyTwoNonZero", {0x00, 0x00, 0x00, 0x10, 0x20}, {}, "Base   <V00.00.00.10.20.>",
                                  Model::Emulator},
                      CaptionCase{"OneNonZero", {0x00, 0x00, 0x00, 0x00, 0xFF}, {12, 0, 255}, "Base  <V120255>",
                                  Model::Split},
                      CaptionCase{"AllNonZero", {0xAB, 0xCD, 0xEF, 0x01, 0x23}, {}, "Base   <VAB.CD.EF.01.23.>",
                                  Model::Emulator}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwareVersionTest, NoBridgeLeavesTheClearedBytesAndTheDecimalForm) {
    cells.ChipVersion = 0;
    FirmwareVersionBytes bytes{};
    ReadFirmwareVersion(bus, bytes);
    const VersionCaption version = BuildVersionCaption(bus, "Base", bytes);
    EXPECT_EQ(version.caption, "Base  <V000>");
    EXPECT_TRUE(bridge.i2cTrace().empty());
}

}  // namespace
}  // namespace cv1::test
