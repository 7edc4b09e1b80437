// The USB3.0 window at work with the stand-in console tool: Scan, the two
// loads and Setting.ini shown in the file boxes, Update with its refusals,
// its verdict and the Scan after it, and the main window's "Debug", which asks
// before it runs the same update.

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "environment.h"
#include "file_contents.h"
#include "gui_fixture.h"
#include "hubtool/hub_tool_run.h"
#include "platform/utf8_path.h"
#include "resources/usb30_dialog_ids.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;

// The main window with the stand-in as its hub tool, working in a folder of
// its own, where Setting.ini lands and each tool run leaves a line.
class Usb30Dialog : public MainWindowFixture {
protected:
    void SetUp() override {
        previousFolder = fs::current_path();
        fs::current_path(folder.path());
        setEnvironment("CV1_STAND_IN_TRACE", (folder / "runs.txt").string().c_str());
        start();
        state->HubToolPath = CV1_STAND_IN_TOOL;
        window->Show();
        click(gui::MainId::Usb30);
    }

    void TearDown() override {
        MainWindowFixture::TearDown();
        setEnvironment("CV1_STAND_IN_SCRIPT", nullptr);
        setEnvironment("CV1_STAND_IN_TRACE", nullptr);
        fs::current_path(previousFolder);
    }

    gui::CUsb30Dllg& usb() { return window->usb30(); }

    // A readable hub file in Setting.ini, so that an update may start.
    void recordHubFile() {
        std::ofstream(folder / "hub.bin") << "hub";
        std::ofstream(folder / "Setting.ini", std::ios::binary) << "[Config]\r\nHub1Bin=" + (folder / "hub.bin").string() + "\r\n";
    }

    void press(int id, const char* script = nullptr) {
        if (script != nullptr) setEnvironment("CV1_STAND_IN_SCRIPT", script);
        wxCommandEvent event(wxEVT_BUTTON, id);
        usb().GetEventHandler()->ProcessEvent(event);
    }

    wxString versionLine() { return usb().control<wxStaticText>(resources::Usb30DialogId::Version)->GetLabel(); }
    bool updateEnabled() { return usb().control<wxButton>(resources::Usb30DialogId::Update)->IsEnabled(); }
    wxStaticText* status() { return usb().control<wxStaticText>(resources::Usb30DialogId::Status); }
    wxGauge* bar() { return usb().control<wxGauge>(resources::Usb30DialogId::Bar); }
    std::string runs() { return readFile(folder / "runs.txt"); }
    std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const auto& shown : op.messages()) texts.push_back(shown.message.text);
        return texts;
    }

    ScratchFolder folder;
    fs::path previousFolder;
};

TEST_F(Usb30Dialog, ScanShowsTheVersionLineAndEnablesUpdateOnlyWithTheHub) {
    press(resources::Usb30DialogId::Scan, "version");
    EXPECT_EQ(versionLine(), "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0");
    EXPECT_TRUE(updateEnabled());
    EXPECT_EQ(runs(), "run: /F0\n");
    EXPECT_TRUE(op.messages().empty());

    // Every failure says why in the window, beside "VER...".
    press(resources::Usb30DialogId::Scan, "no-hub");
    EXPECT_EQ(versionLine(), "VER...");
    EXPECT_FALSE(updateEnabled());
    ASSERT_EQ(op.messages().size(), 1u);
    EXPECT_NE(op.messages()[0].message.text.find("no \"Hub[1] FW Version is \""), std::string::npos);
    EXPECT_EQ(op.messages()[0].message.icon, MessageIcon::Warning);

    press(resources::Usb30DialogId::Scan, "version");
    state->HubToolPath = (folder / "missing-tool").string();
    fs::remove(folder / "runs.txt");
    press(resources::Usb30DialogId::Scan);
    EXPECT_EQ(versionLine(), "VER...");
    EXPECT_FALSE(updateEnabled());
    ASSERT_EQ(op.messages().size(), 2u);
    EXPECT_NE(op.messages()[1].message.text.find("--hub-tool"), std::string::npos) << op.messages()[1].message.text;
    EXPECT_FALSE(fs::exists(folder / "runs.txt"));
    EXPECT_FALSE(window->progressWindow().IsShown());
}

TEST_F(Usb30Dialog, UpdateTellsTheVerdictThenScansAgain) {
    recordHubFile();
    struct Case {
        const char* script;
        const char* verdict;
        const char* reason;
        wxString status;
        bool statusShown;
        int barPosition;
    };
    const std::vector<Case> cases = {
        {"update-pass", "Upgrade completed", "", "Update PASS  Return_Value = 0x1\r\n", false, 100},
        {"update-fail", "Upgrade fail !!!\r\n", "did not end with \"Return_Value = 0x1\"",
         "PD_FW_Update_Start block 2...    Write_FW_to_20000 ...\r\n", true, 7},
        // Two lines in one read: counted once, both in the status line.
        {"two-lines-in-one-write", "Upgrade fail !!!\r\n", "not updated", "    erasing...\r\n    Writing...\r\n", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(folder / "runs.txt");
        const std::size_t before = op.messages().size();
        press(resources::Usb30DialogId::Update, c.script);

        // The verdict, then why the scan after it (the same stand-in script)
        // found no hub.
        ASSERT_EQ(op.messages().size(), before + 2);
        const Message verdict = op.messages()[before].message;
        EXPECT_TRUE(verdict.text.starts_with(c.verdict)) << verdict.text;
        EXPECT_NE(verdict.text.find(c.reason), std::string::npos) << verdict.text;
        EXPECT_EQ(verdict.title, "");  // the program's name
        EXPECT_EQ(verdict.buttons, MessageButtons::Ok);
        EXPECT_NE(op.messages()[before + 1].message.text.find("Hub[1] FW Version is"), std::string::npos);
        // The update, then the scan that refreshes the version line.
        EXPECT_EQ(runs(), "run:\nrun: /F0\n");
        EXPECT_EQ(versionLine(), "VER...");
        EXPECT_FALSE(updateEnabled());
        EXPECT_EQ(status()->GetLabel(), c.status);
        EXPECT_EQ(status()->IsShown(), c.statusShown);
        EXPECT_EQ(bar()->IsShown(), c.statusShown);
        EXPECT_EQ(bar()->GetValue(), c.barPosition);

        // Each run leaves the progress window hidden with its last words.
        gui::DialogProgress& progress = window->progressWindow();
        EXPECT_FALSE(progress.IsShown());
        EXPECT_EQ(progress.barPosition(), 100);
    }
    EXPECT_EQ(window->progressWindow().text(), "    erasing...\r\n    Writing...\r\n");
}

// Looks at the bar whenever the GUI thread has nothing else to do.
class BarSampler : public wxEvtHandler {
public:
    explicit BarSampler(wxGauge* bar) : bar_(bar) {}
    void OnIdle(wxIdleEvent& event) {
        if (bar_->IsShown()) shownPositions.insert(bar_->GetValue());
        event.Skip();
    }
    std::set<int> shownPositions;

private:
    wxGauge* bar_;
};

TEST_F(Usb30Dialog, StatusLineAndBarMoveWhileTheToolRuns) {
    recordHubFile();
    BarSampler sampler(bar());
    usb().Bind(wxEVT_IDLE, &BarSampler::OnIdle, &sampler);
    press(resources::Usb30DialogId::Update, "many-lines");
    usb().Unbind(wxEVT_IDLE, &BarSampler::OnIdle, &sampler);

    // The GUI thread kept turning during the run and saw the bar at several
    // places below the end; by now the run is over and the line hidden.
    const auto midway = std::count_if(sampler.shownPositions.begin(), sampler.shownPositions.end(),
                                      [](int position) { return position > 0 && position < 100; });
    EXPECT_GE(midway, 3) << "positions seen: " << testing::PrintToString(sampler.shownPositions);
    EXPECT_FALSE(bar()->IsShown());
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), "Upgrade completed");
}

// Update and "Debug" refuse alike, in the window, and run nothing.
TEST_F(Usb30Dialog, UpdateRefusesToStartWithoutTheFilesOrTheTool) {
    struct Refusal {
        const char* name;
        std::string settings;  // empty: no Setting.ini
        bool toolThere;
        std::string said;
    };
    const std::string hubFile = (folder / "hub.bin").string();
    std::ofstream(hubFile) << "hub";
    const std::vector<Refusal> refusals = {
        {"no Setting.ini", "", true, "names no hub or PD firmware file"},
        {"no files in it", "[Config]\r\nHub1Bin=\r\n", true, "Load Hub and Load PD"},
        {"a recorded file gone", "[Config]\r\nPD1Bin=" + (folder / "gone.bin").string() + "\r\n", true, "(PD1Bin in "},
        {"no tool", "[Config]\r\nHub1Bin=" + hubFile + "\r\n", false, "--hub-tool"},
    };
    for (const int button : {0, 1}) {
        for (const Refusal& refusal : refusals) {
            SCOPED_TRACE(std::string(refusal.name) + (button == 0 ? ", Update" : ", Debug"));
            fs::remove(folder / "Setting.ini");
            if (!refusal.settings.empty()) std::ofstream(folder / "Setting.ini", std::ios::binary) << refusal.settings;
            state->HubToolPath = refusal.toolThere ? CV1_STAND_IN_TOOL : (folder / "missing-tool").string();
            const std::size_t before = op.messages().size();
            setEnvironment("CV1_STAND_IN_SCRIPT", "update-pass");
            if (button == 0) {
                press(resources::Usb30DialogId::Update);
            } else {
                click(gui::MainId::Debug);
            }
            ASSERT_EQ(op.messages().size(), before + 1);
            const Message shown = op.messages().back().message;
            EXPECT_NE(shown.text.find(refusal.said), std::string::npos) << shown.text;
            EXPECT_EQ(shown.icon, MessageIcon::Warning);
            EXPECT_FALSE(fs::exists(folder / "runs.txt")) << runs();
        }
    }
}

TEST_F(Usb30Dialog, TheFileBoxesShowWhatSettingIniNames) {
    auto* hubEdit = usb().control<wxTextCtrl>(resources::Usb30DialogId::HubFile);
    auto* pdEdit = usb().control<wxTextCtrl>(resources::Usb30DialogId::PdFile);
    EXPECT_EQ(hubEdit->GetValue(), "");
    // Recorded by an earlier run of the program, or by cv1 hub files.
    std::ofstream(folder / "Setting.ini", std::ios::binary) << "[Config]\r\nHub1Bin=C:\\fw\\hub.bin\r\nPD1Bin=\"C:\\fw\\pd.bin\"\r\n";
    click(gui::MainId::Usb30);
    EXPECT_EQ(hubEdit->GetValue(), "C:\\fw\\hub.bin");
    EXPECT_EQ(pdEdit->GetValue(), "C:\\fw\\pd.bin");

    // Changed while the window was open: Update shows what it is about to
    // write, here before refusing a file that cannot be read.
    std::ofstream(folder / "Setting.ini", std::ios::binary) << "[Config]\r\nPD1Bin=C:\\fw\\pd2.bin\r\n";
    press(resources::Usb30DialogId::Update);
    EXPECT_EQ(hubEdit->GetValue(), "");
    EXPECT_EQ(pdEdit->GetValue(), "C:\\fw\\pd2.bin");
}

TEST_F(Usb30Dialog, LoadsRecordTheirFilesCancelsAndRefusalsLeaveTheRecordedOnes) {
    const fs::path hub = folder / "hub.bin";
    const fs::path pd = folder / "pd.bin";
    std::ofstream(hub) << "hub";
    std::ofstream(pd) << "pd";
    std::ofstream(folder / "Setting.ini", std::ios::binary) << "[Tool]\r\nPort=3\r\n";
    auto* hubEdit = usb().control<wxTextCtrl>(resources::Usb30DialogId::HubFile);
    auto* pdEdit = usb().control<wxTextCtrl>(resources::Usb30DialogId::PdFile);

    op.chooseNext(hub.string());
    press(resources::Usb30DialogId::LoadHub);
    op.chooseNext(pd.string());
    press(resources::Usb30DialogId::LoadPd);
    EXPECT_EQ(hubEdit->GetValue(), hub.string());
    EXPECT_EQ(pdEdit->GetValue(), pd.string());
    const std::string recorded =
        "[Tool]\r\nPort=3\r\n[Config]\r\nHub1Bin=" + hub.string() + "\r\nPD1Bin=" + pd.string() + "\r\n";
    EXPECT_EQ(readFile(folder / "Setting.ini"), recorded);
    ASSERT_EQ(op.fileRequests().size(), 2u);
    EXPECT_EQ(op.fileRequests()[0].filter, "bin Files (*.bin)|*.bin|All Files (*.*)|*.*||");
    EXPECT_EQ(op.fileRequests()[0].defaultName, "");
    EXPECT_EQ(op.fileRequests()[0].defaultExtension, "");

    // A file that cannot be opened: the cause's number and the system's
    // reason, nothing changes.
    op.chooseNext((folder / "gone.bin").string());
    press(resources::Usb30DialogId::LoadHub);
#ifndef _WIN32
    // A name with a line break would add a line of its own to the file
    // (Windows file names cannot hold one).
    const fs::path broken = folder / "two\nlines.bin";
    std::ofstream(broken) << "x";
    op.chooseNext(broken.string());
    press(resources::Usb30DialogId::LoadPd);
    ASSERT_EQ(op.messages().size(), 2u);
    EXPECT_NE(op.messages()[1].message.text.find("line break"), std::string::npos);
#else
    ASSERT_EQ(op.messages().size(), 1u);
#endif
    EXPECT_EQ(op.messages()[0].message.text,
              "File could not be opend 2\r\n" + (folder / "gone.bin").string() + ": " + std::strerror(ENOENT));
    EXPECT_EQ(op.messages()[0].message.title, "");
    EXPECT_EQ(hubEdit->GetValue(), hub.string());
    EXPECT_EQ(pdEdit->GetValue(), pd.string());
    EXPECT_EQ(readFile(folder / "Setting.ini"), recorded);

    // A cancelled choice changes nothing: the box keeps showing the file an
    // update would write.
    op.chooseNext(std::nullopt);
    press(resources::Usb30DialogId::LoadHub);
    EXPECT_EQ(hubEdit->GetValue(), hub.string());
    EXPECT_EQ(readFile(folder / "Setting.ini"), recorded);
    EXPECT_EQ(op.unusedAnswers(), 0u);
}

TEST_F(Usb30Dialog, DebugAsksNamingToolAndFilesThenRunsTheUpdateAndTellsItsVerdict) {
    recordHubFile();
    press(resources::Usb30DialogId::Scan, "version");
    fs::remove(folder / "runs.txt");
    setEnvironment("CV1_STAND_IN_SCRIPT", "update-pass");

    op.answerNext(Answer::No);
    click(gui::MainId::Debug);
    ASSERT_EQ(op.messages().size(), 1u);
    const Message question = op.messages()[0].message;
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    const std::string tool = platform::utf8FromPath(hubtool::LocateHubTool(CV1_STAND_IN_TOOL).program);
    for (const std::string& named : {tool, (folder / "hub.bin").string(),
                                    (folder / "Setting.ini").string(), std::string("without arguments")})
        EXPECT_NE(question.text.find(named), std::string::npos) << named << " in " << question.text;
    EXPECT_FALSE(fs::exists(folder / "runs.txt"));

    op.answerNext(Answer::Yes);
    click(gui::MainId::Debug);
    EXPECT_EQ(runs(), "run:\n");
    ASSERT_EQ(op.messages().size(), 3u);
    EXPECT_EQ(op.messages()[2].message.text, "Upgrade completed");
    // What the scan showed stays: "Debug" runs no scan after it.
    EXPECT_EQ(versionLine(), "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0");
    EXPECT_FALSE(window->progressWindow().IsShown());

    op.answerNext(Answer::Yes);
    setEnvironment("CV1_STAND_IN_SCRIPT", "update-fail");
    click(gui::MainId::Debug);
    ASSERT_EQ(op.messages().size(), 5u);
    EXPECT_TRUE(op.messages()[4].message.text.starts_with("Upgrade fail !!!\r\n")) << op.messages()[4].message.text;
    EXPECT_EQ(op.unusedAnswers(), 0u);
}

TEST_F(Usb30Dialog, EnterOffAButtonHidesTheWindowAsTheHiddenOkDoes) {
    usb().control<wxTextCtrl>(resources::Usb30DialogId::HubFile)->SetFocus();
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_RETURN;
    usb().GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(usb().IsShown());
    EXPECT_EQ(usb().GetReturnCode(), 1);
    EXPECT_TRUE(window->IsShown());
}

}  // namespace
}  // namespace cv1::test
