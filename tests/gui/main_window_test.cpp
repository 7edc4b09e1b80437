// Start-up of the main window and its own handlers: lists, speed, model,
// "Customize", "USB 3.0", Reset, the system-menu item and ending the program.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "edid/edid_templates.h"
#include "gui/wx_operator.h"
#include "gui_fixture.h"
#include "hex_writer.h"
#include "scratch_folder.h"
#include "edid_list_order.h"

namespace cv1::test {
namespace {

using Kind = sim::BusTransaction::Kind;

std::vector<std::string> Entries(wxChoice* list) {
    std::vector<std::string> entries;
    for (unsigned i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetString(i).utf8_string());
    return entries;
}

std::vector<Kind> Kinds(const std::vector<sim::BusTransaction>& trace) {
    std::vector<Kind> kinds;
    for (const auto& t : trace) kinds.push_back(t.kind);
    return kinds;
}

class MainWindow : public MainWindowFixture {};

TEST_F(MainWindow, StartUpWithABridgeOpensItAndMarksTheDeviceArrived) {
    start("emulator");
    // Notify routine, open, version; no I2C and no speed before the first tick.
    EXPECT_EQ(Kinds(sim->trace()), (std::vector<Kind>{Kind::SetDeviceNotify, Kind::OpenDevice, Kind::GetVerIC}));
    EXPECT_EQ(state->cells.ChipVersion.load(), sim::SimBridge::ChipVersionAnswer);
    EXPECT_EQ(state->cells.DeviceNotifyState.load(), DeviceEvent::Arrived);
    EXPECT_EQ(state->cells.ModelFlag.load(), Model::Emulator);
    EXPECT_EQ(state->BaseCaption, "Zorvan USB V2.10");
    EXPECT_FALSE(window->LastNotifyState()) << "no connection round yet";
    EXPECT_TRUE(window->timer(gui::TimerId::Connection).IsRunning());
    EXPECT_EQ(window->timer(gui::TimerId::Connection).GetInterval(), 1000);
    EXPECT_FALSE(window->timer(gui::TimerId::UpdateStart).IsRunning());
    EXPECT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "Open");
    EXPECT_FALSE(control<wxButton>(gui::MainId::Update)->IsEnabled());

    // The working EDID starts as the built-in template, the rest zero.
    EXPECT_TRUE(std::equal(edid::EdidTemplate.begin(), edid::EdidTemplate.end(), state->EdidImage.begin()));
    EXPECT_TRUE(std::all_of(state->EdidImage.begin() + 256, state->EdidImage.end(), [](auto b) { return b == 0; }));
}

TEST_F(MainWindow, StartUpWithoutABridgeLeavesTheDeviceRemoved) {
    start("absent");
    EXPECT_EQ(state->cells.ChipVersion.load(), 0u);
    EXPECT_EQ(state->cells.DeviceNotifyState.load(), DeviceEvent::Removed);
    EXPECT_TRUE(sim->i2cTrace().empty());
}

TEST_F(MainWindow, ListsShowTheOperatorOrderWithTheStartSelections) {
    start();
    const std::vector<std::string>& edidOrder = test::EdidListOperatorOrder();
    struct Case {
        int id;
        std::vector<std::string> entries;
        const char* selected;
    };
    const Case cases[] = {
        {gui::MainId::EdidList, edidOrder, "Default"},
        {gui::MainId::Speed, {" 20KHz", "100KHz", "400KHz", "750KHz"}, "100KHz"},
        {gui::MainId::OutPort, {"Out1", "Out2"}, "Out1"},
        {gui::MainId::Model, {"DP Split", "DP Emulator"}, "DP Emulator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* list = control<wxChoice>(c.id);
        EXPECT_EQ(Entries(list), c.entries);
        EXPECT_EQ(list->GetStringSelection().utf8_string(), c.selected);
    }
    EXPECT_TRUE(control<wxCheckBox>(gui::MainId::Down)->GetValue());

    gui::CAboutDlg& editor = window->editor();
    EXPECT_EQ(Entries(editor.control<wxChoice>(1050)), (std::vector<std::string>{"1.3", "1.4"}));
    EXPECT_EQ(Entries(editor.control<wxChoice>(1051)),
              (std::vector<std::string>{"Undefined", "6Bit", "8Bit", "10Bit", "12Bit", "14Bit", "16Bit", "Space"}));
    EXPECT_EQ(Entries(editor.control<wxChoice>(1052)),
              (std::vector<std::string>{"Undefined", "DVI", "HDMI-a", "HDMI-B", "MDDI", "DisplayPort", "Space"}));
    EXPECT_EQ(Entries(editor.control<wxChoice>(1053)),
              (std::vector<std::string>{"RGB 4:4:4", "RGB 4:4:4 & YCrCb 4:4:4", "RGB 4:4:4 & YCrCb 4:2:2",
                                        "RGB 4:4:4 & YCrCb 4:4:4 & 4:2:2"}));
    EXPECT_EQ(editor.control<wxChoice>(1050)->GetStringSelection(), "1.3");
    EXPECT_EQ(editor.control<wxChoice>(1051)->GetStringSelection(), "Undefined");
    EXPECT_EQ(editor.control<wxChoice>(1052)->GetStringSelection(), "Undefined");
    EXPECT_EQ(editor.control<wxChoice>(1053)->GetSelection(), wxNOT_FOUND);
}

TEST_F(MainWindow, SpeedReachesTheBridgeOnlyWhileItAnswers) {
    start("absent");
    select(gui::MainId::Speed, 3);
    for (const auto& t : sim->trace()) EXPECT_NE(t.kind, Kind::SetStream);

    sim->plug();
    sim->CH341OpenDevice(0);
    state->cells.ChipVersion = sim->CH341GetVerIC(0);
    for (int position : {0, 3, 2, 1}) {
        select(gui::MainId::Speed, position);
        EXPECT_EQ(sim->streamMode(), static_cast<std::uint32_t>(position));
    }
}

TEST_F(MainWindow, ModelListSetsTheModelFlag) {
    start();
    select(gui::MainId::Model, 0);
    EXPECT_EQ(state->cells.ModelFlag.load(), Model::Split);
    select(gui::MainId::Model, 1);
    EXPECT_EQ(state->cells.ModelFlag.load(), Model::Emulator);

    window->ApplyModelMode(0);
    EXPECT_EQ(control<wxChoice>(gui::MainId::Model)->GetSelection(), 0);
    EXPECT_EQ(state->cells.ModelFlag.load(), Model::Split);
    window->ApplyModelMode(7);  // any non-zero value means "DP Emulator"
    EXPECT_EQ(control<wxChoice>(gui::MainId::Model)->GetSelection(), 1);
    EXPECT_EQ(state->cells.ModelFlag.load(), Model::Emulator);
}

TEST_F(MainWindow, CustomizeEnablesTheSizeFieldsAndLeavingItKeepsWhatWasTyped) {
    start();
    auto* list = control<wxChoice>(gui::MainId::EdidList);
    const std::vector<int> fields{gui::MainId::CustomWidth, gui::MainId::CustomHeight, gui::MainId::CustomRate};

    select(gui::MainId::EdidList, list->FindString("Customize"));
    for (int id : fields) EXPECT_TRUE(control<wxTextCtrl>(id)->IsEnabled()) << id;
    control<wxTextCtrl>(gui::MainId::CustomWidth)->ChangeValue("1234");

    select(gui::MainId::EdidList, list->FindString("1920x1080@60"));
    for (int id : fields) EXPECT_FALSE(control<wxTextCtrl>(id)->IsEnabled()) << id;
    EXPECT_EQ(control<wxTextCtrl>(gui::MainId::CustomWidth)->GetValue(), "1234");
}

TEST_F(MainWindow, Usb30ButtonShowsTheDialogFresh) {
    start();
    gui::CUsb30Dllg& usb = window->usb30();
    usb.control<wxStaticText>(1056)->SetLabel("Hub[1] FW Version is 0123");
    usb.control<wxButton>(1003)->Enable();

    click(gui::MainId::Usb30);
    EXPECT_TRUE(usb.IsShown());
    EXPECT_EQ(usb.control<wxStaticText>(1056)->GetLabel(), "VER...");
    EXPECT_FALSE(usb.control<wxButton>(1003)->IsEnabled());

    // Its Cancel hides it again; it lives on for the next showing.
    wxCommandEvent cancel(wxEVT_BUTTON, 2);
    usb.GetEventHandler()->ProcessEvent(cancel);
    EXPECT_FALSE(usb.IsShown());
}

TEST_F(MainWindow, ResetPulsesTheLineAndMarksTheSplitStudyPending) {
    struct Case {
        const char* sim;
        Model model;
        std::int32_t pendingAfter;
    };
    for (const Case c : {Case{"split", Model::Split, 1}, Case{"emulator", Model::Emulator, 0}}) {
        SCOPED_TRACE(c.sim);
        start(c.sim);
        window->ApplyModelMode(c.model == Model::Emulator);
        sim->clearTrace();
        click(gui::MainId::Reset);

        std::vector<std::uint32_t> outputs;
        for (const auto& t : sim->trace()) {
            if (t.kind == Kind::SetOutput) outputs.push_back(t.value & sim::SimBridge::ResetPin);
        }
        EXPECT_EQ(outputs, (std::vector<std::uint32_t>{0, sim::SimBridge::ResetPin}));
        EXPECT_EQ(clock->waits, (std::vector<std::uint32_t>{10}));
        EXPECT_EQ(state->cells.StudyPrepPending.load(), c.pendingAfter);
        EXPECT_TRUE(sim->i2cTrace().empty());
        closeWindow();
    }
}

TEST_F(MainWindow, EnterAndEscEndTheProgram) {
    struct Case {
        int key;
        int returnCode;
    };
    for (const Case c : {Case{WXK_ESCAPE, 2}, Case{WXK_RETURN, 1}}) {
        start();
        window->Show();
        control<wxChoice>(gui::MainId::Speed)->SetFocus();
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = c.key;
        send(key);
        EXPECT_FALSE(window->IsShown()) << c.key;
        EXPECT_EQ(window->GetReturnCode(), c.returnCode) << c.key;
        closeWindow();
    }
}

// Enter in the size boxes is the end of typing a number: the program, and
// what the operator set up in it, stays.
TEST_F(MainWindow, EnterInAnEditBoxKeepsTheProgram) {
    start();
    window->Show();
    auto* list = control<wxChoice>(gui::MainId::EdidList);
    select(gui::MainId::EdidList, list->FindString("Customize"));
    for (int id : {gui::MainId::CustomWidth, gui::MainId::CustomHeight, gui::MainId::CustomRate}) {
        auto* box = control<wxTextCtrl>(id);
        box->ChangeValue("1234");
        box->SetFocus();
        ASSERT_EQ(wxWindow::FindFocus(), box) << id;
        for (int key : {WXK_RETURN, WXK_NUMPAD_ENTER}) {
            wxKeyEvent enter(wxEVT_CHAR_HOOK);
            enter.m_keyCode = key;
            send(enter);
            EXPECT_TRUE(window->IsShown()) << id;
        }
        EXPECT_EQ(box->GetValue(), "1234") << id;
    }
    EXPECT_TRUE(op.messages().empty());
}

// While work on the converter or the hub runs, or an update's result is still
// to be shown, every way of ending the program is refused with the reason;
// once it is over, each ends it.
TEST_F(MainWindow, ClosingWaitsForRunningWorkAndItsResult) {
    enum class Way { Esc, CloseBox, Cancel, Ok };
    struct Running {
        const char* name;
        std::optional<ConverterWork> holder;
        bool resultToShow;
        const char* says;
    };
    const Running running[] = {
        {"a firmware update", ConverterWork::FirmwareUpdate, false, "The firmware update is still running"},
        {"an update's result not yet shown", std::nullopt, true, "The firmware update is still running"},
        {"an EDID transfer", ConverterWork::Operation, false, "Work on the converter is still running."},
        {"the hub tool", ConverterWork::HubToolRun, false, "The hub tool is still running."},
    };
    const auto end = [this](Way way) {
        switch (way) {
            case Way::Esc: {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                send(key);
                break;
            }
            case Way::CloseBox: window->Close(); break;
            case Way::Cancel: click(2); break;
            case Way::Ok: click(1); break;
        }
    };
    for (const Running& r : running) {
        for (Way way : {Way::Esc, Way::CloseBox, Way::Cancel, Way::Ok}) {
            SCOPED_TRACE(std::string(r.name) + ", way " + std::to_string(static_cast<int>(way)));
            start();
            window->Show();
            std::optional<ConverterHold> hold;
            if (r.holder) hold = std::move(state->session.arbiter().tryBegin(*r.holder).hold);
            if (r.resultToShow) window->timer(gui::TimerId::UpdatePoll).Start(60000);
            const std::size_t before = op.messages().size();
            end(way);
            EXPECT_TRUE(window->IsShown());
            ASSERT_EQ(op.messages().size(), before + 1);
            const std::string said = op.messages().back().message.text;
            EXPECT_NE(said.find(r.says), std::string::npos) << said;
            EXPECT_NE(said.find("Wait for its result, then close the program."), std::string::npos) << said;

            hold.reset();
            window->timer(gui::TimerId::UpdatePoll).Stop();
            end(way);
            EXPECT_FALSE(window->IsShown());
            EXPECT_EQ(op.messages().size(), before + 1);
            closeWindow();
        }
    }
}

// The operator presses Esc while the flash is being written: the window
// stays, the update goes on to its end and shows its result, and only then
// does Esc end the program.
TEST_F(MainWindow, EscDuringAFirmwareUpdateWaitsForItsResult) {
    start("emulator");
    tick();
    window->Show();
    ScratchFolder folder;
    const std::string path = (folder / "fw.hex").string();
    std::ofstream(path, std::ios::binary) << HexWriter().block(0, patternBytes(0x8000, 7), 32).end().text();
    op.chooseNext(path);
    click(gui::MainId::Load);
    gate->close();
    op.answerNext(Answer::Yes);
    click(gui::MainId::Update);
    ASSERT_TRUE(gate->awaitHeld([&] { return !state->session.arbiter().holding(ConverterWork::FirmwareUpdate); }));
    tick(gui::TimerId::UpdateStart);
    tick(gui::TimerId::UpdatePoll);
    const auto esc = [this] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        send(key);
    };
    esc();
    EXPECT_TRUE(window->IsShown());
    EXPECT_NE(op.messages().back().message.text.find("The firmware update is still running"), std::string::npos);

    gate->open();
    state->updateWorker.wait();
    esc();
    EXPECT_TRUE(window->IsShown()) << "its result is still to be shown";
    for (int i = 0; i < 5 && window->timer(gui::TimerId::UpdatePoll).IsRunning(); ++i) tick(gui::TimerId::UpdatePoll);
    EXPECT_EQ(op.messages().back().message.text.rfind("Upgrade completed.", 0), 0u) << op.messages().back().message.text;
    const std::size_t told = op.messages().size();
    esc();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(op.messages().size(), told);
}

TEST_F(MainWindow, HiddenOkAndCancelEndTheProgram) {
    for (int id : {1, 2}) {
        start();
        window->Show();
        click(id);
        EXPECT_FALSE(window->IsShown()) << id;
        EXPECT_EQ(window->GetReturnCode(), id);
        closeWindow();
    }
}

// The windows the main window keeps all end alike: OK and Cancel, the close
// box, Esc, and Enter where the default button is hidden. Ending a modeless
// window hides it, with the return code a modal run would have given.
TEST_F(MainWindow, OwnedWindowsHideOnOkCancelCloseBoxAndKeys) {
    start();
    enum class Action { Ok, Cancel, CloseBox, Esc, Enter };
    struct Case {
        const char* what;
        gui::TemplateDialog* dialog;
        Action action;
        int returnCode;
    };
    const Case cases[] = {
        {"progress OK", &window->progressWindow(), Action::Ok, 1},
        {"progress Esc", &window->progressWindow(), Action::Esc, 2},
        {"progress Enter", &window->progressWindow(), Action::Enter, 1},
        {"USB 3.0 Cancel", &window->usb30(), Action::Cancel, 2},
        {"USB 3.0 close box", &window->usb30(), Action::CloseBox, 2},
        {"USB 3.0 Enter", &window->usb30(), Action::Enter, 1},
        {"editor Cancel", &window->editor(), Action::Ok, 1},
        {"editor Esc", &window->editor(), Action::Esc, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.dialog->Show();
        c.dialog->SetReturnCode(0);
        wxEvtHandler* handler = c.dialog->GetEventHandler();
        switch (c.action) {
            case Action::Ok:
            case Action::Cancel: {
                wxCommandEvent event(wxEVT_BUTTON, c.action == Action::Ok ? 1 : 2);
                handler->ProcessEvent(event);
                break;
            }
            case Action::CloseBox: c.dialog->Close(); break;
            case Action::Esc:
            case Action::Enter: {
                // Enter on a focused push button presses that button; the
                // case here is Enter with the focus elsewhere (Windows puts
                // it on the first button when the window shows).
                for (wxWindow* child : c.dialog->GetChildren())
                    if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) {
                        edit->SetFocus();
                        break;
                    }
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = c.action == Action::Esc ? WXK_ESCAPE : WXK_RETURN;
                handler->ProcessEvent(key);
                break;
            }
        }
        EXPECT_FALSE(c.dialog->IsShown());
        EXPECT_EQ(c.dialog->GetReturnCode(), c.returnCode);
    }
}

// The editor the system-menu item opens: a second one, modal, nothing in it.
class ExpectEmptyEditor : public wxExpectModalBase<gui::CAboutDlg, ExpectEmptyEditor> {
public:
    ExpectEmptyEditor(gui::CAboutDlg* modeless, bool* seen) : modeless_(modeless), seen_(seen) {}

protected:
    int OnInvoked(gui::CAboutDlg* editor) const override {
        *seen_ = true;
        EXPECT_NE(editor, modeless_);
        EXPECT_EQ(editor->GetTitle(), "EDID");
        for (int id : {1050, 1051, 1052, 1053}) EXPECT_EQ(editor->control<wxChoice>(id)->GetCount(), 0u) << id;
        for (int id : {1018, 1015, 1016, 1017, 1019, 1020, 1024, 1025}) {
            EXPECT_EQ(editor->control<wxTextCtrl>(id)->GetValue(), "") << id;
        }
        return wxID_OK;
    }

private:
    gui::CAboutDlg* modeless_;
    bool* seen_;
};

TEST_F(MainWindow, SystemMenuItemOpensAnEmptyModalEditor) {
    start();
    wxMenu menu;
    gui::CZorvanCV1Dlg::AppendSystemMenuItem(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    wxMenuItem* item = menu.FindItemByPosition(0);
    EXPECT_EQ(item->GetId(), 0x0010);
    EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8("关于 ZorvanC_V1(&A)..."));

    bool seen = false;
    wxCommandEvent command(wxEVT_MENU, 0x0010);
    wxTEST_DIALOG(send(command), ExpectEmptyEditor(&window->editor(), &seen));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(window->editor().IsShown());
}

// A chooser the request gives no title carries Windows' own word for it, and
// opens in the working folder rather than wherever the system last was.
class ExpectChooser : public wxExpectModalBase<wxFileDialog, ExpectChooser> {
public:
    ExpectChooser(wxString title, wxString folder) : title_(std::move(title)), folder_(std::move(folder)) {}

protected:
    int OnInvoked(wxFileDialog* chooser) const override {
        EXPECT_EQ(chooser->GetMessage(), title_);
        EXPECT_EQ(chooser->GetDirectory(), folder_);
        return wxID_CANCEL;
    }

private:
    wxString title_, folder_;
};

TEST(WxOperatorChooser, HasATitleAndOpensInTheWorkingFolder) {
    gui::WxOperator op("ZorvanC_V1");
    wxTEST_DIALOG(op.chooseFileToOpen(FileRequest{{}, "All Files (*.*)|*.*||", {}, {}}),
                  ExpectChooser("Open", wxGetCwd()));
    wxTEST_DIALOG(op.chooseFileToSave(FileRequest{{}, "All Files (*.*)|*.*||", "edid.txt", {}}),
                  ExpectChooser("Save As", wxGetCwd()));
    wxTEST_DIALOG(op.chooseFileToOpen(FileRequest{"Load Hub", "All Files (*.*)|*.*||", {}, {}}),
                  ExpectChooser("Load Hub", wxGetCwd()));
}

TEST(MainWindowIcon, MinimisedIconIsCentredWithTheRoundingOfTheOriginal) {
    struct Case {
        wxSize client, icon;
        wxPoint origin;
    };
    const Case cases[] = {
        {{160, 28}, {32, 32}, {64, -1}},
        {{161, 33}, {32, 32}, {65, 1}},
        {{0, 0}, {32, 32}, {-15, -15}},
    };
    for (const Case& c : cases) EXPECT_EQ(gui::CZorvanCV1Dlg::IconOrigin(c.client, c.icon), c.origin);
}

}  // namespace
}  // namespace cv1::test
