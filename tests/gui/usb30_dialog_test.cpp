// The USB3.0 window at work with the stand-in console tool: Scan, the two
// loads and Setting.ini, Update with its verdict and the Scan after it, and
// the main window's silent "Debug".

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

    press(resources::Usb30DialogId::Scan, "no-hub");
    EXPECT_EQ(versionLine(), "VER...");
    EXPECT_FALSE(updateEnabled());

    press(resources::Usb30DialogId::Scan, "version");
    state->HubToolPath = (folder / "missing-tool").string();
    press(resources::Usb30DialogId::Scan);
    EXPECT_EQ(versionLine(), "VER...");
    EXPECT_FALSE(updateEnabled());
    EXPECT_TRUE(op.messages().empty());
    EXPECT_FALSE(window->progressWindow().IsShown());
}

TEST_F(Usb30Dialog, UpdateTellsTheVerdictThenScansAgain) {
    struct Case {
        const char* script;
        const char* verdict;
        wxString status;
        bool statusShown;
        int barPosition;
    };
    const std::vector<Case> cases = {
        {"update-pass", "Upgrade completed", "Update PASS  Return_Value = 0x1\r\n", false, 100},
        {"update-fail", "Upgrade fail !!!", "PD_FW_Update_Start block 2...    Write_FW_to_20000 ...\r\n", true, 7},
        // Two lines in one read: counted once, both in the status line.
        {"two-lines-in-one-write", "Upgrade fail !!!", "    erasing...\r\n    Writing...\r\n", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(folder / "runs.txt");
        const std::size_t before = op.messages().size();
        press(resources::Usb30DialogId::Update, c.script);

        ASSERT_EQ(op.messages().size(), before + 1);
        const Message verdict = op.messages().back().message;
        EXPECT_EQ(verdict.text, c.verdict);
        EXPECT_EQ(verdict.title, "");  // the program's name
        EXPECT_EQ(verdict.buttons, MessageButtons::Ok);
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
    EXPECT_EQ(messages(), std::vector<std::string>{"Upgrade completed"});
}

TEST_F(Usb30Dialog, UpdateWithoutATool) {
    state->HubToolPath = (folder / "missing-tool").string();
    press(resources::Usb30DialogId::Update);
    EXPECT_EQ(messages(), std::vector<std::string>{"Upgrade fail !!!"});
    EXPECT_EQ(versionLine(), "VER...");
}

TEST_F(Usb30Dialog, LoadsRecordTheirFilesCancelsClearTheEditRefusalsChangeNothing) {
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

    // A cancelled choice clears the edit and leaves the file.
    op.chooseNext(std::nullopt);
    press(resources::Usb30DialogId::LoadHub);
    EXPECT_EQ(hubEdit->GetValue(), "");
    EXPECT_EQ(readFile(folder / "Setting.ini"), recorded);
    EXPECT_EQ(op.unusedAnswers(), 0u);
}

TEST_F(Usb30Dialog, DebugRunsTheToolWithoutArgumentsAndShowsNothing) {
    press(resources::Usb30DialogId::Scan, "version");
    fs::remove(folder / "runs.txt");
    setEnvironment("CV1_STAND_IN_SCRIPT", "update-pass");
    click(gui::MainId::Debug);
    EXPECT_EQ(runs(), "run:\n");
    EXPECT_EQ(versionLine(), "Hub[1] FW Version is 0123 , PD FW Version is 0A0B0C0D0E0");
    EXPECT_EQ(status()->GetLabel(), "...");
    EXPECT_FALSE(status()->IsShown());
    EXPECT_TRUE(op.messages().empty());
    EXPECT_FALSE(window->progressWindow().IsShown());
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
