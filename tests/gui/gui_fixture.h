#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "gui/app_state.h"
#include "gui/main_dlg.h"
#include "operator/scripted_operator.h"
#include "sim_bridge.h"
#include "virtual_clock.h"
#include "wait_gate.h"

namespace cv1::test {

// A main window over the in-process simulated converter, with a virtual clock
// (behind a gate) and a scripted operator. The window is built (start-up included) but not
// shown unless a test shows it.
class MainWindowFixture : public ::testing::Test {
protected:
    // `simWords` as they follow "sim:" in the --bridge option.
    void start(const std::string& simWords = "emulator") {
        auto virtualClock = std::make_unique<VirtualClock>();
        auto bridge = std::make_unique<sim::SimBridge>(sim::parseSimOptions(simWords), *virtualClock);
        sim = bridge.get();
        clock = virtualClock.get();
        auto waitGate = std::make_unique<WaitGate>(std::move(virtualClock));
        gate = waitGate.get();
        state = std::make_unique<gui::AppState>(std::move(bridge), std::move(waitGate));
        window = new gui::CZorvanCV1Dlg(*state, op);
    }

    void TearDown() override { closeWindow(); }

    void closeWindow() {
        if (gate) gate->open();  // a worker held there may end
        if (window) window->Destroy();
        window = nullptr;
        wxTheApp->ProcessIdle();  // deletes the destroyed windows
    }

    template <class T>
    T* control(int id) {
        T* found = window->control<T>(id);
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }

    void send(wxEvent& event) { window->GetEventHandler()->ProcessEvent(event); }

    void tick(int timerId = gui::TimerId::Connection) {
        wxTimerEvent event(window->timer(timerId));
        send(event);
    }

    void click(int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        send(event);
    }

    // A button of another of the program's windows.
    void clickIn(wxWindow& target, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(target.FindWindow(id));
        target.GetEventHandler()->ProcessEvent(event);
    }

    // Selects a position in a drop-down list the way the operator does.
    void select(int id, int position) {
        control<wxChoice>(id)->SetSelection(position);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetInt(position);
        send(event);
    }

    ScriptedOperator op;
    sim::SimBridge* sim = nullptr;
    VirtualClock* clock = nullptr;
    // The program's clock: the virtual one, through a gate that can hold a
    // worker at its next wait.
    WaitGate* gate = nullptr;
    std::unique_ptr<gui::AppState> state;
    gui::CZorvanCV1Dlg* window = nullptr;
};

}  // namespace cv1::test
