// The main window's title on a bridge library with one device or several, set
// up as the program sets it up from its --bridge value: with several devices
// plugged in, the title says which of them this window works with.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "backends/bridge_listing.h"
#include "backends/make_bridge.h"
#include "environment.h"
#include "gui/app_state.h"
#include "gui/main_dlg.h"
#include "operator/scripted_operator.h"

namespace cv1::test {
namespace {

constexpr char EmulatorVersion[] = "   <V01.02.0A.00.00.>";

struct TitleCase {
    const char* name;
    const char* words;   // CV1_SIM
    std::string device;  // after lib:PATH
    std::string named;   // in the title's brackets; empty for none
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class BridgeTitle : public ::testing::TestWithParam<TitleCase> {
protected:
    void TearDown() override {
        if (window != nullptr) window->Destroy();
        wxTheApp->ProcessIdle();
        state.reset();
        setEnvironment("CV1_SIM", nullptr);
    }

    ScriptedOperator op;
    std::unique_ptr<gui::AppState> state;
    gui::CZorvanCV1Dlg* window = nullptr;
};

TEST_P(BridgeTitle, NamesTheDeviceOnlyAmongSeveral) {
    setEnvironment("CV1_SIM", GetParam().words);
    const std::string library = std::string("lib:") + CV1_SIM_LIBRARY;
    const BridgeChoice choice = parseBridgeChoice(library + GetParam().device);
    ClockedBridge made = makeClockedBridge(choice);
    const std::string name = nameAmongOthers(choice, *made.clock);
    state = std::make_unique<gui::AppState>(std::move(made.bridge), std::move(made.clock), choice.device());
    state->BridgeName = name;
    window = new gui::CZorvanCV1Dlg(*state, op);
    wxTimerEvent tick(window->timer(gui::TimerId::Connection));
    window->GetEventHandler()->ProcessEvent(tick);

    const std::string named = GetParam().named.empty() ? "" : " [" + library + GetParam().named + "]";
    EXPECT_EQ(window->GetTitle().utf8_string(), "Zorvan USB V2.10" + named + EmulatorVersion);
    EXPECT_EQ(state->bus.deviceIndex(), choice.device());
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, BridgeTitle,
    ::testing::Values(TitleCase{"OneDevice", "emulator", "", ""},
                      TitleCase{"SeveralDevicesTheFirst", "emulator,devices=3", "", ":0"},
                      TitleCase{"SeveralDevicesOneNamed", "emulator,devices=3", ":2", ":2"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv1::test
