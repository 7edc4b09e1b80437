// "Update" in the main window, for both models, under one fault of each kind
// the window handles differently: the bridge unplugged before the worker's
// first wait and while it runs (found in the traffic of a healthy run through
// the same window), unplugged and back before timer 2 looks, a bridge that is
// plugged in but answers nothing, no bridge at all, and a fault that leaves
// the converter there (a flash that stays busy, a flipped bit). Timers 1 and 2
// look while the worker is held in its erase, as they do during a real one.
// After each cell the operator has been told of the failure, the window is
// usable again (the progress window hidden, the timers stopped, nothing
// running, every button as before but "Update", which waits for the next
// arrival; a converter still there can be reset), and the loaded file is as it
// was. Where unplugging was the only fault, a re-plug brings "Update" back and
// the same file then updates to completion, a second update after a failed one.
// Every fault the simulator can inject, in every phase, is the core's firmware
// fault matrix.

#include <wx/button.h>
#include <wx/textctrl.h>

#include <fstream>
#include <map>
#include <optional>

#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "file_contents.h"
#include "gui/advice_words.h"
#include "gui_fixture.h"
#include "firmware/crc8.h"
#include "hex_writer.h"
#include "scratch_folder.h"
#include "update_phases.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Cell {
    const char* name;
    std::string words;                    // simulator words after the model
    std::optional<UpdatePhase> unplugIn;  // the bridge goes away in this phase
    bool refused = false;                 // "Update" refuses before anything starts
    bool flashUntouched = false;          // nothing was erased
    bool recoversOnReplug = false;        // unplugging was the only fault
    bool backBeforeTheTick = false;       // plugged in again before timer 2 looks
};

Cell unplugged(const char* name, UpdatePhase phase) { return {name, "", phase, false, phase == UpdatePhase::Opening, true}; }

class FirmwareFaultMatrixWindow : public MainWindowFixture {
protected:
    FirmwareFaultMatrixWindow() {
        // Data reaching into the second erase block, so a lost erase shows,
        // and ending in zero padding, so a read-back that never arrived shows.
        // Closed at 0xFFFF by the code bank's CRC-8, so that a "DP Split"
        // restarted on it starts it.
        Bytes data = patternBytes(0x9000 - 0x400, 41);
        data.resize(0x9000, 0x00);
        Bytes bank(0x10000, 0xFF);
        std::copy(data.begin(), data.end(), bank.begin());
        const std::uint8_t check = firmware::Crc8(std::span(bank).first(0xFFFF));
        std::ofstream(path, std::ios::binary) << HexWriter().block(0, data, 32).data(0xFFFF, {check}).end().text();
    }

    Bytes flashBytes(std::uint32_t count) {
        Bytes bytes(count);
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = sim->converter().flash().read(i);
        return bytes;
    }

    // The window on a simulator with `words`, connected as far as the bridge
    // lets it, the converter holding an older firmware, the file loaded.
    void prepare(const std::string& words, Model model) {
        closeWindow();
        start(words);
        tick();
        window->ApplyModelMode(model == Model::Emulator ? 1 : 0);
        for (std::uint32_t block = 0; block < 0x40000; block += 0x8000) sim->converter().flash().eraseBlock(block);
        sim->converter().flash().program(0, oldFirmware);
        op.chooseNext(path);
        click(gui::MainId::Load);
    }

    // "Update", answered Yes, then timers 1 and 2 until the display ends. The
    // worker is held at its first wait (in its erase) while timer 1 and a
    // first tick of timer 2 look, as they do during a real erase; a worker
    // that fails before any wait is not held.
    void update(bool plugBackBeforeThePoll = false) {
        gate->close();
        op.answerNext(Answer::Yes);
        click(gui::MainId::Update);
        gate->awaitHeld([&] { return !state->session.arbiter().holding(ConverterWork::FirmwareUpdate); });
        tick(gui::TimerId::UpdateStart);
        tick(gui::TimerId::UpdatePoll);
        gate->open();
        state->updateWorker.wait();
        if (plugBackBeforeThePoll) sim->plug();
        for (int i = 0; i < 5 && window->timer(gui::TimerId::UpdatePoll).IsRunning(); ++i) tick(gui::TimerId::UpdatePoll);
    }

    std::map<int, bool> buttonStates() {
        std::map<int, bool> enabled;
        for (wxWindow* child : window->GetChildren())
            if (dynamic_cast<wxButton*>(child) != nullptr) enabled[child->GetId()] = child->IsEnabled();
        return enabled;
    }

    // The phases of a healthy update of `model` through this window.
    UpdatePhases recordPhases(Model model) {
        prepare(model == Model::Split ? "split" : "emulator", model);
        const std::size_t before = sim->i2cTrace().size();
        update();
        EXPECT_EQ(op.messages().back().message.text, firmware::CompletedText);
        return UpdatePhases(model, sim->i2cTrace(), before);
    }

    void runMatrix(Model model, const std::vector<Cell>& cells) {
        const UpdatePhases phases = recordPhases(model);
        const std::string modelWord = model == Model::Split ? "split" : "emulator";
        const firmware::FirmwareImage image = firmware::BuildFirmwareImage(readFile(path), model);
        for (const Cell& cell : cells) {
            SCOPED_TRACE(cell.name);
            std::string words = modelWord + cell.words;
            if (cell.unplugIn) {
                EXPECT_TRUE(phases.cutFits(*cell.unplugIn)) << phaseName(*cell.unplugIn);
                words += "," + phases.unplugWord(*cell.unplugIn);
            }
            prepare(words, model);
            if (cell.words == ",silent") {
                // Plugged in again, the bridge is reported but does not answer:
                // "Connect", with "Update" enabled.
                sim->unplug();
                sim->plug();
                tick();
                ASSERT_TRUE(control<wxButton>(gui::MainId::Update)->IsEnabled());
            }
            const std::string loaded = state->FileText;
            const std::uint32_t loadedSize = state->FileSize;
            const std::string pathShown = control<wxTextCtrl>(gui::MainId::Path)->GetValue().utf8_string();
            const std::map<int, bool> buttonsBefore = buttonStates();
            const std::size_t shownBefore = op.messages().size();
            sim->clearTrace();

            if (cell.refused) {
                click(gui::MainId::Update);
                ASSERT_EQ(op.messages().size(), shownBefore + 1);
                EXPECT_EQ(op.messages().back().message.text, firmware::NotConnectedText);
                EXPECT_EQ(op.messages().back().message.icon, MessageIcon::Warning);
                EXPECT_TRUE(sim->trace().empty());
            } else {
                update(cell.backBeforeTheTick);
                // The question, then the end; the converter asked again may
                // add that it runs no firmware.
                ASSERT_GE(op.messages().size(), shownBefore + 2);
                for (std::size_t i = shownBefore + 2; i < op.messages().size(); ++i)
                    EXPECT_EQ(op.messages()[i].message.text, NoFirmwareText);
                // The window's own words, and under them the reason the
                // update gave where it knows more than they say.
                const std::string shown = op.messages()[shownBefore + 1].message.text;
                EXPECT_EQ(shown.substr(0, shown.find('\n')), firmware::FailedText);
                const std::optional<DeviceResult> result = state->updateWorker.result();
                ASSERT_TRUE(result.has_value());
                EXPECT_FALSE(result->succeeded());
                // A removal the window sees before the worker has ended is
                // told once the worker has said where it stopped, with the
                // next step it names in the window's words.
                EXPECT_EQ(shown, std::string(firmware::FailedText) + "\n" + gui::Worded(*result).text);
                if (cell.unplugIn && !cell.backBeforeTheTick) {
                    EXPECT_TRUE(result->text.starts_with("The bridge went away ")) << result->text;
                }
                if (cell.words == ",silent" && model == Model::Emulator) {
                    EXPECT_EQ(result->text, firmware::ConverterSilentText);
                }
            }

            EXPECT_FALSE(window->progressWindow().IsShown());
            EXPECT_FALSE(state->session.arbiter().busy());
            EXPECT_FALSE(state->session.arbiter().holding(ConverterWork::FirmwareUpdate));
            EXPECT_FALSE(window->timer(gui::TimerId::UpdateStart).IsRunning());
            EXPECT_FALSE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
            EXPECT_TRUE(window->IsEnabled());
            std::map<int, bool> buttonsExpected = buttonsBefore;
            // A failed update is followed by the converter asked again, as
            // on its arrival: "Update" comes back unless the bridge is gone.
            if (!cell.refused) buttonsExpected[gui::MainId::Update] = !cell.unplugIn || cell.backBeforeTheTick;
            EXPECT_EQ(buttonStates(), buttonsExpected);
            EXPECT_EQ(state->FileText, loaded);
            EXPECT_EQ(state->FileSize, loadedSize);
            EXPECT_EQ(control<wxTextCtrl>(gui::MainId::Path)->GetValue().utf8_string(), pathShown);
            EXPECT_EQ(readFile(path), loaded);
            if (cell.flashUntouched) {
                EXPECT_EQ(flashBytes(0x40000), oldFirmware);
            }

            if (!cell.unplugIn && !cell.refused && cell.words != ",silent") {
                // The converter is still there and nothing holds it: a reset
                // goes through without a word.
                const std::uint32_t restarts = sim->converter().restarts();
                const std::size_t shown = op.messages().size();
                click(gui::MainId::Reset);
                EXPECT_EQ(op.messages().size(), shown);
                EXPECT_EQ(sim->converter().restarts(), restarts + 1);
            }
            if (!cell.recoversOnReplug) continue;
            // A removal and an arrival between two ticks are no change to the
            // window; the operator plugs in once more.
            if (sim->plugged()) sim->unplug();
            tick();  // the removal
            sim->plug();
            tick();  // the arrival
            ASSERT_TRUE(control<wxButton>(gui::MainId::Update)->IsEnabled());
            update();
            EXPECT_EQ(op.messages().back().message.text, firmware::CompletedText);
            EXPECT_EQ(flashBytes(static_cast<std::uint32_t>(image.size())), image);
        }
    }

    ScratchFolder folder;
    std::string path = (folder / "fw.hex").string();
    Bytes oldFirmware = patternBytes(0x40000, 42);
};

TEST_F(FirmwareFaultMatrixWindow, Split) {
    runMatrix(Model::Split, {
                                unplugged("unplugged while opening", UpdatePhase::Opening),
                                unplugged("unplugged at a status poll", UpdatePhase::StatusPoll),
                                // Only the read-back can tell: the window saw
                                // no removal.
                                {"unplugged before the last read chunk, back before the next tick", "",
                                 UpdatePhase::LastReadChunk, false, false, true, true},
                                {"silent bridge", ",silent", {}, false, true, false},
                                {"no bridge", ",absent", {}, true, true, false},
                                {"flash stays busy", ",busy=1000000", {}, false, false, false},
                            });
}

TEST_F(FirmwareFaultMatrixWindow, Emulator) {
    runMatrix(Model::Emulator, {
                                   unplugged("unplugged while opening", UpdatePhase::Opening),
                                   unplugged("unplugged while programming", UpdatePhase::Programming),
                                   {"flipped bit", ",flip=0xFFFF:0", {}, false, false, false},
                               });
}

// The window learns of an unplug from the notification before the worker has
// ended: the worker's bus has learnt it too, so the worker sends nothing more
// and ends at once; the window waits for that end and tells the failure
// once, with where the update stopped.
TEST_F(FirmwareFaultMatrixWindow, AnUnplugToldWhileTheWorkerRunsIsToldWithTheWorkersReason) {
    for (Model model : {Model::Split, Model::Emulator}) {
        SCOPED_TRACE(modelName(model));
        prepare(model == Model::Split ? "split" : "emulator", model);
        const std::size_t shownBefore = op.messages().size();
        {
            // Held here, the bus keeps the worker from its first transfer.
            auto held = state->bus.exclusive();
            op.answerNext(Answer::Yes);
            click(gui::MainId::Update);
            tick(gui::TimerId::UpdateStart);
            sim->unplug();
            sim->clearTrace();
            tick(gui::TimerId::UpdatePoll);
            ASSERT_TRUE(state->session.arbiter().holding(ConverterWork::FirmwareUpdate));
            EXPECT_EQ(op.messages().size(), shownBefore + 1) << "told before the worker said where it stopped";
            EXPECT_TRUE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
            tick();  // the removal, while the worker still waits
        }
        state->updateWorker.wait();
        EXPECT_TRUE(sim->trace().empty()) << "the worker called the bridge after it had gone";
        tick(gui::TimerId::UpdatePoll);
        EXPECT_EQ(state->cells.ProgressValue.load(), ProgressMark::Failed);
        ASSERT_EQ(op.messages().size(), shownBefore + 2);
        EXPECT_EQ(op.messages().back().message.text,
                  std::string(firmware::FailedText) + "\n" + firmware::BridgeWentAwayText(firmware::UpdateStage::Opening, 0));
        EXPECT_FALSE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
        EXPECT_FALSE(window->progressWindow().IsShown());
        EXPECT_FALSE(window->control<wxButton>(gui::MainId::Update)->IsEnabled());
        EXPECT_EQ(flashBytes(0x40000), oldFirmware) << "the worker reached the unplugged converter";

        sim->plug();
        tick();
        ASSERT_TRUE(control<wxButton>(gui::MainId::Update)->IsEnabled());
        update();
        EXPECT_EQ(op.messages().back().message.text, firmware::CompletedText);
    }
}

}  // namespace
}  // namespace cv1::test
