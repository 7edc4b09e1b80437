// The EDID buttons under the faults as the operator meets them: after each one
// a failure was shown, the window is usable as it was before (every button as
// enabled as before, nothing left running, the progress window hidden), and
// what a refused operation must not touch (the editor's text and DIV box, the
// EDID buffers it does not write) is as it was.
//
// Each button meets each failure the window tells differently (and a flipped
// bit in the second block the editor sends); the unplug cells are placed in a
// phase of a healthy run's traffic. Every fault in every phase is the core's
// EDID fault matrix.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "default_monitors.h"
#include "edid/edid_text.h"
#include "edid_fault_phases.h"
#include "gui_fixture.h"
#include "resources/edid_editor_ids.h"
#include "transfer/edid_write.h"
#include "transfer/transfer_texts.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A fault: simulator words, or an unplug in the named phase (or after the
// last transaction when `phase` is "reset").
struct Fault {
    std::string words;
    std::string phase;
    std::vector<std::string> told;
};

// What a failed press leaves as it was.
enum class Kept {
    Nothing,            // the editor's "EDID Write" hid the editor and sent its text
    EditorAndSnapshot,  // "EDID Set" built its choice into the working image first
    EditorAndBuffers,   // a read that brought nothing
};

class EdidFaultMatrixWindow : public MainWindowFixture {
protected:
    // A fresh window on `words`, connected by one tick of the monitor, with
    // `stored` in the model's EDID flash area; returns the transactions the
    // connection took.
    std::size_t connect(const std::string& words) {
        closeWindow();
        start(words);
        const bool split = words.rfind("split", 0) == 0;
        const std::uint32_t area = split ? 0x3FC00 : 0x70000;
        sim->converter().flash().eraseBlock(area);
        sim->converter().flash().program(area, stored);
        tick();
        const std::size_t connection = sim->i2cTrace().size();
        sim->clearTrace();
        return connection;
    }

    FaultFrames frames() const {
        FaultFrames sent;
        for (const auto& t : sim->i2cTrace()) sent.push_back(t.write);
        return sent;
    }

    std::map<int, bool> buttonsEnabled() {
        std::map<int, bool> enabled;
        for (wxWindow* child : window->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child)) enabled[button->GetId()] = button->IsEnabled();
        return enabled;
    }

    std::vector<std::string> messagesSince(std::size_t first) const {
        std::vector<std::string> texts;
        const auto shown = op.messages();
        for (std::size_t i = first; i < shown.size(); ++i) texts.push_back(shown[i].message.text);
        return texts;
    }

    // The last call to the progress window hid it. Its shown flag cannot
    // tell: GTK may report a mapping only after the window was hidden again.
    bool progressHidden() {
        const wxString text = window->progressWindow().text();
        const wxString number = text.AfterLast(' ').BeforeLast('%');
        long percent = 0;
        return number.ToLong(&percent) && percent > 100;
    }

    wxTextCtrl* editorText() { return window->editor().control<wxTextCtrl>(resources::EdidEditorId::Text); }
    wxCheckBox* editorDiv() { return window->editor().control<wxCheckBox>(resources::EdidEditorId::DivCheck); }

    // Runs `press` on `model` through every fault: first healthy, to find the
    // phases, then once per fault on a fresh window.
    void runMatrix(const std::string& model, const std::function<void()>& press,
                   const std::function<std::vector<Phase>(const FaultFrames&)>& phases, const std::vector<Fault>& faults,
                   Kept kept) {
        const std::size_t connection = connect(model);
        const std::size_t shownBefore = op.messages().size();
        press();
        ASSERT_TRUE(messagesSince(shownBefore).empty() ||
                    messagesSince(shownBefore) == std::vector<std::string>{transfer::EdidOkText})
            << "the healthy run failed";
        const FaultFrames healthy = frames();
        std::map<std::string, Phase> byName;
        for (const Phase& phase : phases(healthy)) byName.emplace(phase.name, phase);

        for (const Fault& fault : faults) {
            SCOPED_TRACE(model + ": " + fault.words + fault.phase);
            std::optional<Phase> cut;
            std::string words = fault.words;
            if (fault.phase == "reset") {
                words = "unplug-after=" + std::to_string(connection + healthy.size());
            } else if (!fault.phase.empty()) {
                ASSERT_TRUE(byName.contains(fault.phase)) << fault.phase;
                cut = byName.at(fault.phase);
                words = "unplug-after=" + std::to_string(connection + cut->cutInside());
            }
            connect(model + "," + words);

            editorText()->SetValue(wxString::FromUTF8(edid::ShowEdidText(sim::DefaultMonitorEdid(1), false)));
            const std::string text = window->editor().Text();
            editorDiv()->SetValue(true);
            std::fill(state->EdidSnapshot.begin(), state->EdidSnapshot.end(), 0x5A);
            std::fill(state->EdidImage.begin(), state->EdidImage.end(), 0xA5);
            window->ShowProgress("before", 200);
            const auto enabledBefore = buttonsEnabled();
            const std::size_t first = op.messages().size();

            press();

            EXPECT_EQ(messagesSince(first), fault.told);
            EXPECT_TRUE(window->IsEnabled());
            EXPECT_TRUE(window->editor().IsEnabled());
            EXPECT_EQ(buttonsEnabled(), enabledBefore);
            EXPECT_FALSE(state->session.arbiter().busy());
            EXPECT_TRUE(progressHidden()) << window->progressWindow().text();
            if (kept != Kept::Nothing) {
                EXPECT_EQ(window->editor().Text(), text);
                EXPECT_TRUE(editorDiv()->GetValue());
                EXPECT_TRUE(std::all_of(state->EdidSnapshot.begin(), state->EdidSnapshot.end(),
                                        [](std::uint8_t b) { return b == 0x5A; }));
            }
            if (kept == Kept::EditorAndBuffers) {
                EXPECT_TRUE(std::all_of(state->EdidImage.begin(), state->EdidImage.end(),
                                        [](std::uint8_t b) { return b == 0xA5; }));
            }
            if (cut) {
                const auto trace = sim->i2cTrace();
                const auto lost = std::find_if(trace.begin(), trace.end(), [](const auto& t) { return !t.acknowledged; });
                const auto firstLost = static_cast<std::size_t>(lost - trace.begin());
                EXPECT_GE(firstLost, cut->first);
                EXPECT_LT(firstLost, cut->end);
            }
        }
    }

    // What the converter holds before each press: not what the editor writes,
    // so that a failed write can be told from one that changed nothing.
    const Bytes stored = sim::DefaultMonitorEdid(1);
};

const std::string Err = transfer::EdidErrText;
const std::string UsbFail = transfer::UsbFailText;
// The window has no other place for why: the reason stands beside the text.
const std::string ErrNoBridge = Err + "\nNo bridge answers; check that the USB-I2C bridge is plugged in.";
const std::string ReadError = transfer::ReadErrorText;
const std::string Unanswered = transfer::StudyUnansweredText;
// After "Edid Err!!!" of a write that sent pages, what the converter holds now.
const std::string Unread = transfer::WriteFailedUnreadText;
const std::string Unchanged = transfer::WriteFailedUnchangedText;
// The window's own buttons in what to do next.
const std::string ResetRefused =
    std::string(transfer::ResetRefusedText) + " Check the USB connection, then press Reset.";
const std::string ExportResetRefused =
    std::string(transfer::ExportResetRefusedText) + " Check the USB connection, press Reset, then export again.";
const std::string FirmwareSilent = std::string(transfer::StudyFirmwareSilentText) +
                                   " Press Reset, wait until it reads \"Connected 2\" again, and try again.";
std::string holdsPart(const std::string& finding) {
    return std::string(transfer::WriteFailedHoldsPartText) + " (" + finding + "). " + transfer::WriteAgainText;
}

TEST_F(EdidFaultMatrixWindow, EdidSet) {
    // A preset rather than "Default": 256 bytes of 0xFF are what an erased
    // flash holds anyway, so a lost page of them would go unseen.
    const auto press = [this] {
        select(gui::MainId::EdidList, control<wxChoice>(gui::MainId::EdidList)->FindString("1920x1080@60"));
        click(gui::MainId::EdidSet);
    };
    runMatrix("emulator", press, [](const FaultFrames& f) { return EdidWritePhases(true, f, 16); },
              {{"", "the last page", {Err, Unread}},
               {"", "reset", {ResetRefused}},
               // Not connected: the write gives up before the ready wait.
               {"absent", "", {ErrNoBridge}},
               {"edid-never-ready", "", {UsbFail, Err}},
               // The firmware stores nothing of a write that broke off.
               {"edid-timeout=2:5:6", "", {Err, Unchanged}}},
              Kept::EditorAndSnapshot);
    runMatrix("split", press, [](const FaultFrames& f) { return EdidWritePhases(false, f, 16); },
              {{"", "page 7", {Err, Unread}},
               {"absent", "", {ErrNoBridge}},
               // The flash ignores every page while its erase goes on.
               {"busy=5000", "", {Err, std::string(transfer::WriteFailedHoldsNoneText) +
                                           "all 256 bytes read FF (an erased EDID area). " + transfer::WriteAgainText}}},
              Kept::EditorAndSnapshot);
}

TEST_F(EdidFaultMatrixWindow, EditorEdidWrite) {
    const Bytes written = sim::DefaultMonitorEdid(0);
    const auto press = [this, &written] {
        // The editor's text as the operator typed it before pressing "EDID Write".
        editorText()->SetValue(edid::ShowEdidText(written, false));
        const wxString typed = editorText()->GetValue();
        wxCommandEvent event(wxEVT_BUTTON, resources::EdidEditorId::EdidWrite);
        window->editor().GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(editorText()->GetValue(), typed);
    };
    runMatrix("emulator", press, [](const FaultFrames& f) { return EdidWritePhases(true, f, 16); },
              {{"", "leaving transfer mode", {Err, Unread}},
               {"", "reset", {ResetRefused}},
               {"absent", "", {ErrNoBridge}},
               {"edid-never-ready", "", {UsbFail, Err}},
               // The editor sends both blocks: a bit in the second is read back too.
               {"flip=0x700F0:0", "", {Err, holdsPart("checksum wrong in block 1")}}},
              Kept::Nothing);
    runMatrix("split", press, [](const FaultFrames& f) { return EdidWritePhases(false, f, 16); },
              {{"", "read-back", {Err, Unread}},
               {"absent", "", {ErrNoBridge}},
               {"flip=0x3FCFF:7", "", {Err, holdsPart("checksum wrong in block 1")}}},
              Kept::Nothing);
}

TEST_F(EdidFaultMatrixWindow, EdidStudy) {
    const auto press = [this] { click(gui::MainId::EdidStudy); };
    const auto emulatorPhases = [](const FaultFrames& f) { return EdidStudyPhases(true, f); };
    // Nothing, or only part, of the monitor came: refused, and nothing of the
    // operator's EDID replaced.
    runMatrix("emulator", press, emulatorPhases,
              {{"", "the extension's last page", {Unanswered}},
               {"absent", "", {Unanswered}},
               {"edid-never-ready", "", {FirmwareSilent}}},
              Kept::EditorAndBuffers);
    runMatrix("split", press, [](const FaultFrames& f) { return EdidStudyPhases(false, f); },
              {{"", "block 7", {Unanswered}}, {"absent", "", {Unanswered}}},
              Kept::EditorAndBuffers);
    // The bytes came but one page is another's: the check fails, and the
    // bytes are loaded for the operator to see.
    runMatrix("emulator", press, emulatorPhases, {{"edid-lost=3", "", {ReadError}}}, Kept::Nothing);
}

TEST_F(EdidFaultMatrixWindow, EdidExport) {
    const auto press = [this] { click(gui::MainId::EdidExport); };
    const std::string unanswered = transfer::ExportUnansweredText;
    for (const std::string model : {"emulator", "split"}) {
        std::vector<Fault> faults = {{"", "chunk 8", {unanswered}}, {"absent", "", {unanswered}}};
        if (model == "split") faults.push_back({"", "reset", {ExportResetRefused}});
        runMatrix(model, press, [](const FaultFrames& f) { return EdidExportPhases(f); }, faults, Kept::EditorAndBuffers);
    }
}

}  // namespace
}  // namespace cv1::test
