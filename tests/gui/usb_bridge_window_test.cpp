// The main window over the USB bridge talking to the chip model: the same
// connection display as over the in-process simulator, and a bridge that stops
// answering shows as unconnected until it arrives again.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <memory>

#include "ch341_chip_model.h"
#include "gui/app_state.h"
#include "gui/main_dlg.h"
#include "operator/scripted_operator.h"
#include "sim_usb_host.h"
#include "usb/usb_bridge.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

class UsbBridgeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto clock = std::make_unique<VirtualClock>();
        chip = std::make_shared<sim::Ch341ChipModel>(sim::SimOptions{}, *clock);
        host = new sim::SimUsbHost(chip, true);
        auto bridge = std::make_unique<usb::UsbBridge>(std::unique_ptr<usb::UsbHost>(host), std::nullopt);
        state = std::make_unique<gui::AppState>(std::move(bridge), std::move(clock));
        window = new gui::CZorvanCV1Dlg(*state, op);
    }

    void TearDown() override {
        window->Destroy();
        wxTheApp->ProcessIdle();
    }

    void tick() {
        wxTimerEvent event(window->timer(gui::TimerId::Connection));
        window->GetEventHandler()->ProcessEvent(event);
    }

    wxString indicator() { return window->control<wxButton>(gui::MainId::Indicator)->GetLabel(); }

    std::shared_ptr<sim::Ch341ChipModel> chip;
    sim::SimUsbHost* host = nullptr;  // owned by the bridge
    ScriptedOperator op;
    std::unique_ptr<gui::AppState> state;
    gui::CZorvanCV1Dlg* window = nullptr;
};

TEST_F(UsbBridgeWindow, ConnectsLosesAStalledBridgeAndConnectsAgainOnArrival) {
    tick();
    EXPECT_EQ(indicator(), "Connected 2");
    EXPECT_EQ(window->GetTitle().utf8_string(), "Zorvan USB V2.10   <V01.02.0A.00.00.>");
    EXPECT_EQ(chip->speed(), 1u);  // the 100 kHz default

    host->failNextTransfer(usb::UsbResult::Stalled);
    state->bus.WriteRegister(0x10, 0x01);
    tick();
    EXPECT_EQ(indicator(), "Connect...");
    EXPECT_FALSE(window->control<wxButton>(gui::MainId::Update)->IsEnabled());

    host->unplug();
    host->plug();
    tick();
    EXPECT_EQ(indicator(), "Connected 2");
    EXPECT_TRUE(chip->faults().empty());
}

// Operations wait through the shared clock while they hold the bus: what
// they wrote must be on the bus before the wait starts.
TEST_F(UsbBridgeWindow, TheOperationsClockSendsQueuedWritesBeforeAWait) {
    tick();
    const auto hold = state->bus.exclusive();
    state->bus.WriteRegister(0x10, 0x42);
    const std::size_t before = chip->i2cTrace().size();
    state->clock().sleepMs(10);
    ASSERT_EQ(chip->i2cTrace().size(), before + 1);
    EXPECT_EQ(chip->i2cTrace().back().write, (std::vector<std::uint8_t>{0x9E, 0x10, 0x42}));
}

}  // namespace
}  // namespace cv1::test
