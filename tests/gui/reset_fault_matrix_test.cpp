// The main window's "Reset" on a connected converter whose bridge refuses the
// pins, or is unplugged before the click or while the line is low. After each
// the operator has been told that the converter was not reset, the window is
// usable again (nothing running, the progress window hidden, every button as
// before), and the converter was not reset; where unplugging was the only
// fault, a re-plug lets the next Reset work without a word. No bridge and a
// silent one fail the same pulse; they are the core's reset fault matrix.
//
// The flash and EDID faults and unplug-after=N are left out: a reset sends no
// I2C and touches no flash.

#include <wx/button.h>

#include <map>

#include "clock_with_hook.h"
#include "gui_fixture.h"

namespace cv1::test {
namespace {

class ResetFaultMatrixWindow : public MainWindowFixture {
protected:
    // As start(), with the window's waits going through `hook`.
    void startHooked(const std::string& words) {
        closeWindow();
        state.reset();
        auto hooked = std::make_unique<ClockWithHook>(virtualClock);
        hook = hooked.get();
        auto bridge = std::make_unique<sim::SimBridge>(sim::parseSimOptions(words), *hooked);
        sim = bridge.get();
        clock = &virtualClock;
        state = std::make_unique<gui::AppState>(std::move(bridge), std::move(hooked));
        window = new gui::CZorvanCV1Dlg(*state, op);
    }

    void TearDown() override {
        closeWindow();
        state.reset();  // its clock hook refers to virtualClock
    }

    std::map<int, bool> buttonStates() {
        std::map<int, bool> enabled;
        for (wxWindow* child : window->GetChildren())
            if (dynamic_cast<wxButton*>(child) != nullptr) enabled[child->GetId()] = child->IsEnabled();
        return enabled;
    }

    bool lineHigh() const { return (sim->pins() & sim::SimBridge::ResetPin) != 0; }

    VirtualClock virtualClock;
    ClockWithHook* hook = nullptr;
};

TEST_F(ResetFaultMatrixWindow, EveryFaultIsReportedAndTheWindowStaysUsable) {
    enum class Unplug { Never, BeforeTheClick, WhileTheLineIsLow };
    struct Cell {
        const char* name;
        const char* words;
        Unplug unplug;
    };
    const Cell cells[] = {
        {"pins refused", "split,pins-refused", Unplug::Never},
        {"unplugged before the click", "emulator", Unplug::BeforeTheClick},
        {"unplugged while the line is low", "split", Unplug::WhileTheLineIsLow},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.name);
        startHooked(cell.words);
        tick();
        const std::map<int, bool> buttonsBefore = buttonStates();
        const std::size_t shownBefore = op.messages().size();
        if (cell.unplug == Unplug::BeforeTheClick) sim->unplug();
        if (cell.unplug == Unplug::WhileTheLineIsLow) {
            hook->atNextWait = [this] {
                EXPECT_FALSE(lineHigh()) << "the wait comes before the line is low";
                sim->unplug();
            };
        }

        click(gui::MainId::Reset);
        ASSERT_EQ(op.messages().size(), shownBefore + 1);
        const Message shown = op.messages().back().message;
        EXPECT_EQ(shown.text,
                  "The bridge refused to drive the reset line, so the converter was not reset. Check the USB "
                  "connection and try again.");
        EXPECT_EQ(shown.icon, MessageIcon::Error);
        if (cell.unplug == Unplug::WhileTheLineIsLow) {
            EXPECT_FALSE(hook->atNextWait) << "the reset never waited";
        }
        EXPECT_EQ(sim->converter().restarts(), 0u);
        EXPECT_FALSE(state->session.arbiter().busy());
        EXPECT_FALSE(window->progressWindow().IsShown());
        EXPECT_TRUE(window->IsEnabled());
        EXPECT_EQ(buttonStates(), buttonsBefore);

        if (cell.unplug == Unplug::Never) continue;
        tick();  // the removal
        sim->plug();
        tick();  // the arrival
        EXPECT_TRUE(lineHigh());
        const std::uint32_t restartsBefore = sim->converter().restarts();
        click(gui::MainId::Reset);
        EXPECT_EQ(op.messages().size(), shownBefore + 1) << "a reset that worked said something";
        EXPECT_EQ(sim->converter().restarts(), restartsBefore + 1);
    }
}

}  // namespace
}  // namespace cv1::test
