// The simulator's EDID side: its words, its default monitors, its version
// registers and the strictness of the firmware's command window.

#include <fstream>
#include <functional>
#include <stdexcept>

#include "converter/firmware_version.h"
#include "default_monitors.h"
#include "edid_command_window.h"
#include "edid/edid_checksums.h"
#include "scratch_folder.h"
#include "sim_options.h"
#include "transfer_fixture.h"

namespace cv1::test {
namespace {

TEST(SimEdidOptions, ReadsTheEdidWords) {
    const sim::SimOptions options = sim::parseSimOptions(
        "split,sink1=a.bin,no-sink2,version=01.02.0A.00.01,edid-never-ready,edid-timeout=3:9:32");
    EXPECT_EQ(options.edid.sinkFiles[0], "a.bin");
    EXPECT_FALSE(options.edid.sinkFiles[1]);
    EXPECT_EQ(options.edid.noSink, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(options.edid.version, (std::array<std::uint8_t, 5>{0x01, 0x02, 0x0A, 0x00, 0x01}));
    EXPECT_TRUE(options.edid.neverReady);
    EXPECT_EQ(options.edid.latePages, (std::set<std::uint8_t>{3, 9, 32}));
    EXPECT_EQ(sim::parseSimOptions("edid-lost=0:31").edid.lostPages, (std::set<std::uint8_t>{0, 31}));
    EXPECT_EQ(options.edid.storeDelayMs, 0u);
    EXPECT_EQ(sim::parseSimOptions("edid-store-ms=6500").edid.storeDelayMs, 6500u);
}

TEST(SimEdidOptions, RefusesMalformedEdidWords) {
    for (const char* words : {"sink1=", "sink3=a.bin", "no-sink1=yes", "version=01.02.0A.00", "version=01.02.0A.00.01.05",
                              "version=1G.00.00.00.00", "version=100.0.0.0.0", "version=..", "edid-timeout=",
                              "edid-timeout=1::2", "edid-timeout=33", "edid-timeout=x", "edid-never-ready=1",
                              "edid-lost", "edid-lost=", "edid-lost=33", "edid-lost=2:", "edid-store-ms",
                              "edid-store-ms=", "edid-store-ms=-1", "edid-store-ms=600001", "edid-store-ms=2s"}) {
        EXPECT_THROW(sim::parseSimOptions(words), std::invalid_argument) << words;
    }
}

TEST(DefaultMonitors, AreTwoDistinctValidMonitorsOneWithAnExtension) {
    const Bytes out1 = sim::DefaultMonitorEdid(0);
    const Bytes out2 = sim::DefaultMonitorEdid(1);
    ASSERT_EQ(out1.size(), 256u);
    ASSERT_EQ(out2.size(), 128u);
    EXPECT_EQ(edid::ValidateEdid(out1), edid::EdidValidity::Good);
    Bytes out2Padded = out2;
    out2Padded.resize(256, 0xAA);  // block 1 plays no part without an extension
    EXPECT_EQ(edid::ValidateEdid(out2Padded), edid::EdidValidity::Good);
    EXPECT_EQ(out1[126], 1);
    EXPECT_EQ(out1[128], 0x02);  // CTA-861
    EXPECT_EQ(out2[126], 0);
    EXPECT_NE(Bytes(out1.begin(), out1.begin() + 128), out2);
}

TEST(SimSinkFiles, AFileThatHoldsNoEdidStopsTheSimulatorWithItsName) {
    ScratchFolder folder;
    const auto empty = folder / "empty.bin";
    std::ofstream(empty).close();
    const auto junk = folder / "junk.txt";
    std::ofstream(junk) << "hello";
    VirtualClock clock;
    for (const std::string& name : {(folder / "missing.bin").string(), empty.string(), junk.string()}) {
        try {
            sim::SimBridge bridge(sim::parseSimOptions("emulator,sink2=" + name), clock);
            ADD_FAILURE() << name << " was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("sink2 file " + name), std::string::npos) << error.what();
        }
    }
}

class SimEdidWindows : public TransferFixture {
protected:
    void w(std::uint8_t reg, std::uint8_t value) { bus->WriteRegister(reg, value); }
    std::uint8_t r(std::uint8_t reg) {
        std::uint8_t value = 0xEE;
        bus->ReadRegisters(reg, std::span(&value, 1));
        return value;
    }
    void afterMs(std::uint64_t ms) { clock.nowMs += ms; }
    void sendCommand(std::uint8_t first) {
        w(0xC4, first);
        w(0xC5, 0x56);
        w(0xC6, 0x34);
        w(0xC7, 0x3A);
    }
    // Posts a read request for page 0 in an open exchange.
    void postRead() {
        w(0xDE, 0x01);
        sendCommand(0x52);
        w(0xC8, 0x00);
        w(0xC9, 0x20);
    }
    // Starts the firmware's EDID handler and enters transfer mode once it is ready.
    void enterTransferMode() {
        w(0xEE, 0x00);
        afterMs(sim::EdidCommandWindow::ReadyAfterStartUs / 1000);
        w(0xB0, 0x01);
    }
    static constexpr std::uint64_t processingMs = sim::EdidCommandWindow::PageProcessingUs / 1000;
};

TEST_F(SimEdidWindows, VersionWordSurvivesAResetAndDecidesTheCaptionForm) {
    struct Case {
        const char* words;
        Model model;
    };
    for (const Case c : {Case{"split,version=00.00.00.00.01", Model::Split}, Case{"split,version=01.02.0A.00.01", Model::Emulator},
                         Case{"emulator,version=00.00.00.00.00", Model::Split}}) {
        SCOPED_TRACE(c.words);
        start(c.words);
        bus->ResetPulse(Model::Split);
        FirmwareVersionBytes bytes{};
        ReadFirmwareVersion(*bus, bytes);
        const std::array<std::uint8_t, 5> expected = *sim::parseSimOptions(c.words).edid.version;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
        EXPECT_EQ(BuildVersionCaption(*bus, "T", bytes).model, c.model);
    }
}

TEST_F(SimEdidWindows, FirmwareAnswersOnlyProperRequestsInTransferModeAndInItsOwnTime) {
    start("emulator");
    w(0xFF, 0xE0);
    postRead();
    afterMs(100);
    EXPECT_EQ(r(0xAE), 0x00) << "answered outside transfer mode";

    w(0xEE, 0x00);
    w(0xB0, 0x01);  // before the firmware said it was ready
    postRead();
    afterMs(100);
    EXPECT_EQ(r(0xAE), 0x00) << "took transfer mode before it was ready";

    enterTransferMode();
    w(0xFF, 0xE1);
    postRead();  // into the other bank
    w(0xFF, 0xE0);
    afterMs(100);
    EXPECT_EQ(r(0xAE), 0x00) << "answered a request made in bank 0xE1";

    postRead();
    afterMs(processingMs / 2);  // the host's own transfers take time too
    EXPECT_EQ(r(0xAE), 0x00);
    EXPECT_EQ(r(0x9E), 0x00) << "answered before its processing time";
    afterMs(processingMs / 2);
    EXPECT_EQ(r(0xAE), 0x01);
    EXPECT_EQ(r(0x9E), sim::DefaultMonitorEdid(0)[0]);
    EXPECT_EQ(r(0x9F), sim::DefaultMonitorEdid(0)[1]);
    w(0xDE, 0x02);
    EXPECT_EQ(r(0xAE), 0x00) << "ready for the next page at once";
    afterMs(sim::EdidCommandWindow::NextPageAfterCloseUs / 1000);
    EXPECT_EQ(r(0xAE), 0x02);
}

TEST_F(SimEdidWindows, ACarelessHostIsNotServed) {
    const Bytes page(16, 0x5A);
    const auto writeData = [&] {
        for (std::uint8_t n = 0; n < 16; ++n) w(static_cast<std::uint8_t>(0xCA + n), page[n]);
    };
    struct Case {
        const char* name;
        std::function<void()> exchange;  // from an open exchange to its close, in transfer mode
    };
    const Case cases[] = {
        {"no command", [&] { w(0xC8, 0x00); w(0xC9, 0x20); writeData(); afterMs(processingMs); }},
        {"data before the page index",
         [&] { sendCommand(0x57); writeData(); w(0xC8, 0x00); w(0xC9, 0x20); afterMs(processingMs); }},
        {"closed before the answer", [&] { sendCommand(0x57); w(0xC8, 0x00); w(0xC9, 0x20); writeData(); afterMs(processingMs / 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("emulator");
        w(0xFF, 0xE0);
        enterTransferMode();
        w(0xDE, 0x01);
        c.exchange();
        w(0xDE, 0x02);
        w(0xB0, 0x00);
        EXPECT_EQ(flash(0x70000, 16), Bytes(16, 0xFF));
    }
    // A request straight after a close is ignored.
    start("emulator");
    w(0xFF, 0xE0);
    enterTransferMode();
    w(0xDE, 0x02);
    postRead();
    afterMs(processingMs);
    EXPECT_EQ(r(0xAE), 0x02) << "answered a request made straight after a close";
}

TEST_F(SimEdidWindows, ALostPageAndANeverReadyFirmwareLeaveRequestsUnanswered) {
    for (const char* words : {"emulator,edid-lost=0", "emulator,edid-never-ready"}) {
        SCOPED_TRACE(words);
        start(words);
        w(0xFF, 0xE0);
        enterTransferMode();
        postRead();
        for (int read = 0; read < 30; ++read) {
            ASSERT_EQ(r(0xAE), 0x00);
            afterMs(20);
        }
        EXPECT_EQ(r(0x9E), 0x00) << "data of a request never answered";
        w(0xDE, 0x02);  // the host gives up and closes the exchange
        EXPECT_EQ(r(0x9E), 0x00) << "answered when the exchange closed";
    }
    // Other pages of a lost-page converter are answered.
    start("emulator,edid-lost=1");
    w(0xFF, 0xE0);
    enterTransferMode();
    postRead();
    afterMs(processingMs);
    EXPECT_EQ(r(0xAE), 0x01);
}

TEST_F(SimEdidWindows, TheSplitterWindowHoldsABlockOnlyOnceItHasArrived) {
    const Bytes out1 = sim::DefaultMonitorEdid(0);
    const auto window = [&] {
        Bytes bytes(32);
        bus->ReadRegisters(0x90, bytes);
        return bytes;
    };
    const auto prepare = [&](std::uint32_t gapMs) {
        for (std::uint8_t value : {0xAA, 0x0A, 0xBB, 0x0B}) {
            w(0xB3, value);
            afterMs(gapMs);
        }
    };
    start("split");
    w(0xFF, 0xE0);
    prepare(100);  // the middle pause is 200 ms
    afterMs(400);
    w(0xB2, 0x00);
    afterMs(20);
    EXPECT_EQ(window(), Bytes(32, 0x00)) << "fetched with a hurried preparation";

    prepare(200);
    w(0xB2, 0x00);
    EXPECT_EQ(window(), Bytes(32, 0x00)) << "fetched before the preparation settled";
    afterMs(400);
    w(0xB2, 0x01);
    EXPECT_EQ(window(), Bytes(32, 0xFF)) << "the block was there at once";
    afterMs(20);
    EXPECT_EQ(window(), Bytes(out1.begin() + 32, out1.begin() + 64));
}

}  // namespace
}  // namespace cv1::test
