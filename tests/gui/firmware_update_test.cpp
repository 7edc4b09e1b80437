// The main window's "Load" and "Update": the file shown and kept, the
// refusals, a whole update on the simulated converter through timers 1 and 2,
// and what the window refuses or puts off while an update runs.

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>

#include "firmware/crc8.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "firmware/update_preparation.h"
#include "gui_fixture.h"
#include "environment.h"
#include "hex_writer.h"
#include "records/sent_content.h"
#include "records/sha256.h"
#include "records/sqlite_record_store.h"
#include "scratch_folder.h"
#include "update_phases.h"

namespace cv1::test {
namespace {

using Kind = sim::BusTransaction::Kind;

class FirmwareUpdateWindow : public MainWindowFixture {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void load(const std::string& path) {
        op.chooseNext(path);
        click(gui::MainId::Load);
    }
    std::size_t count(Kind kind) const {
        const auto trace = sim->trace();
        return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [&](const auto& t) { return t.kind == kind; }));
    }
    // "Update", answered Yes, with the worker held at its first wait, inside
    // its erase: timers 1 and 2 tick there, as they do during the seconds a
    // real erase takes, and must show this update under way, whatever the
    // one before left in the cells. Then `whileErasing` runs, the worker goes
    // on, and timer 2 follows it to its end. `questions` counts the boxes
    // "Update" asks before the worker starts, each answered Yes.
    void updateWatchingTheErase(const std::function<void()>& whileErasing = {}, std::size_t questions = 1) {
        const std::size_t shownBefore = op.messages().size();
        gate->close();
        for (std::size_t i = 0; i < questions; ++i) op.answerNext(Answer::Yes);
        click(gui::MainId::Update);
        EXPECT_TRUE(window->timer(gui::TimerId::UpdateStart).IsRunning());
        ASSERT_TRUE(gate->awaitHeld([&] { return !state->session.arbiter().holding(ConverterWork::FirmwareUpdate); })) << "the worker took no wait";
        const auto trace = sim->i2cTrace();
        ASSERT_TRUE(std::any_of(trace.begin(), trace.end(), frames::isEraseCommand)) << "held before the erase";
        tick(gui::TimerId::UpdateStart);
        tick(gui::TimerId::UpdatePoll);
        tick(gui::TimerId::UpdatePoll);
        EXPECT_EQ(op.messages().size(), shownBefore + questions) << op.messages().back().message.text;
        EXPECT_TRUE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
        EXPECT_TRUE(window->progressWindow().IsShown());
        EXPECT_EQ(window->progressWindow().text().utf8_string(), "Upgrade by 0%");
        EXPECT_TRUE(control<wxButton>(gui::MainId::Update)->IsEnabled());
        if (whileErasing) whileErasing();
        gate->open();
        state->updateWorker.wait();
        for (int i = 0; i < 5 && window->timer(gui::TimerId::UpdatePoll).IsRunning(); ++i) tick(gui::TimerId::UpdatePoll);
        EXPECT_FALSE(window->timer(gui::TimerId::UpdatePoll).IsRunning());
        ASSERT_EQ(op.messages().size(), shownBefore + questions + 1);  // the questions, then the end
    }
    // A bit of the erased first block that stays 0: the worker's verify fails.
    void stickABitInTheFirstBlock() {
        const auto image = firmware::BuildFirmwareImage(hex, state->cells.ModelFlag.load());
        const auto set = std::find_if(image.begin(), image.begin() + 0x8000, [](auto b) { return b != 0; });
        sim->converter().flash().program(static_cast<std::uint32_t>(set - image.begin()), {0x00});
    }

    ScratchFolder folder;
    std::vector<std::uint8_t> data = patternBytes(0x8000, 31);
    // Closed at 0xFFFF by the CRC-8 of the code bank below, so that a "DP
    // Split" restarted on it starts it.
    std::string hex = [this] {
        std::vector<std::uint8_t> bank(0x10000, 0xFF);
        std::copy(data.begin(), data.end(), bank.begin());
        return HexWriter().block(0, data, 32).data(0xFFFF, {firmware::Crc8(std::span(bank).first(0xFFFF))}).end().text();
    }();
};

TEST_F(FirmwareUpdateWindow, LoadShowsPathAndDateAndKeepsTheFile) {
    start("emulator");
    const std::string path = write("fw.hex", hex);
    load(path);
    ASSERT_EQ(op.fileRequests().size(), 1u);
    EXPECT_EQ(op.fileRequests()[0].filter, "hex Files (*.hex)|*.hex|All Files (*.*)|*.*||");
    EXPECT_EQ(control<wxTextCtrl>(gui::MainId::Path)->GetValue().utf8_string(), path);
    auto* dateLabel = control<wxStaticText>(gui::MainId::Date);
    const std::string date = dateLabel->GetLabel().utf8_string();
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(Date: \d{4}/\d\d/\d\d-\d\d:\d\d:\d\d)"))) << date;
    // Shown whole, not only set: the label is as wide as its text needs (GTK
    // wraps a narrower one, leaving "Date:" in sight), inside the window.
    dateLabel->InvalidateBestSize();
    EXPECT_GE(dateLabel->GetSize().x, dateLabel->GetBestSize().x);
    EXPECT_GE(dateLabel->GetSize().x, dateLabel->GetTextExtent(dateLabel->GetLabel()).x);
    EXPECT_LE(dateLabel->GetRect().GetRight(), window->GetClientSize().x);
    EXPECT_EQ(state->FileText, hex);
    EXPECT_EQ(state->FileSize, hex.size());

    // An empty file: size 0, the earlier text stays.
    load(write("empty.hex", ""));
    EXPECT_EQ(state->FileSize, 0u);
    EXPECT_EQ(state->FileText, hex);

    // An open failure changes nothing and names its cause, the system's
    // words under the number: a folder is no disk fault.
    op.chooseNext((folder / "gone.hex").string());
    click(gui::MainId::Load);
    ASSERT_EQ(op.messages().size(), 1u);
    EXPECT_EQ(op.messages()[0].message.text, "File could not be opend 2\r\nNo such file or directory");
    EXPECT_EQ(op.messages()[0].message.title, "");
    op.chooseNext(folder.path().string());
    click(gui::MainId::Load);
    ASSERT_EQ(op.messages().size(), 2u);
    EXPECT_EQ(op.messages()[1].message.text,
              "File could not be opend 5\r\nIs a directory; choose the firmware file in that folder");
    EXPECT_EQ(control<wxTextCtrl>(gui::MainId::Path)->GetValue().utf8_string(), (folder / "empty.hex").string());

    op.chooseNext(std::nullopt);  // cancelled
    click(gui::MainId::Load);
    EXPECT_EQ(op.messages().size(), 2u);
}

// A converter whose last update did not finish: the window says so, leaves
// the model to the operator, refuses EDID work at once, and an update of the
// model chosen brings the firmware back, shown by the next connection round.
TEST_F(FirmwareUpdateWindow, AConverterWithoutFirmwareIsBroughtBackByAnUpdate) {
    start("emulator,blank-flash");
    control<wxChoice>(gui::MainId::Model)->SetSelection(0);
    tick();
    auto* indicator = control<wxButton>(gui::MainId::Indicator);
    EXPECT_EQ(indicator->GetLabel(), "No firmware");
    EXPECT_EQ(window->GetTitle(), "Zorvan USB V2.10");
    EXPECT_EQ(control<wxChoice>(gui::MainId::Model)->GetSelection(), 0) << "the list stays the operator's";
    ASSERT_EQ(op.messages().size(), 1u);
    EXPECT_EQ(op.messages()[0].message.text, NoFirmwareText);

    sim->clearTrace();
    const std::uint64_t before = clock->nowMs;
    click(gui::MainId::EdidExport);
    ASSERT_EQ(op.messages().size(), 2u);
    EXPECT_EQ(op.messages()[1].message.text, NoFirmwareText);
    EXPECT_TRUE(sim->i2cTrace().empty());
    EXPECT_EQ(clock->nowMs, before) << "refused without a wait";

    select(gui::MainId::Model, 1);  // the operator knows it is a "DP Emulator"
    load(write("fw.hex", hex));
    updateWatchingTheErase();
    EXPECT_EQ(op.messages().back().message.text, "Upgrade completed.");
    EXPECT_TRUE(sim->converter().firmwareRuns());
    tick();
    EXPECT_EQ(indicator->GetLabel(), "Connected 2");
    EXPECT_EQ(window->GetTitle(), "Zorvan USB V2.10   <V01.02.0A.00.00.>");
}

// The window's record of an update: the file and its hash, the image's
// CRC-32, and the version the converter restarted on it reports.
TEST_F(FirmwareUpdateWindow, AnUpdateIsRecordedWithItsFileImageAndTheVersionItStarted) {
    const std::string store = (folder / "records.sqlite").string();
    setEnvironment("CV1_RECORDS", ("sqlite:" + store).c_str());
    start("emulator,blank-flash");
    tick();
    const std::string path = write("fw.hex", hex);
    load(path);
    updateWatchingTheErase();
    EXPECT_EQ(op.messages().back().message.text, "Upgrade completed.");
    tick();
    closeWindow();
    setEnvironment("CV1_RECORDS", nullptr);

    records::SqliteRecordStore kept(store);
    const auto found = kept.list({});
    ASSERT_EQ(found.size(), 1u);
    const records::OperationRecord& update = found[0].record;
    EXPECT_EQ(update.operation, "firmware update");
    EXPECT_EQ(update.result, records::RecordResult::Done);
    EXPECT_EQ(update.inputName, path);
    EXPECT_EQ(update.inputSha256, records::sha256Hex({reinterpret_cast<const std::uint8_t*>(hex.data()), hex.size()}));
    const auto image = firmware::BuildFirmwareImage(hex, Model::Emulator);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", records::crc32Of(image));
    EXPECT_EQ(update.imageCrc, crc);
    EXPECT_EQ(update.versionBefore, "no firmware");
    EXPECT_EQ(update.versionAfter, "V01.02.0A.00.00.");
}

// Two rows of the recovery table as the window shows them: the converter's
// power cut in the middle of the pages fails the update; powered up again
// the window says "No firmware"; an update of the model chosen brings it back.
TEST_F(FirmwareUpdateWindow, AnUpdateCutByThePowerIsBroughtBackByTheNextOne) {
    for (const Model model : {Model::Split, Model::Emulator}) {
        SCOPED_TRACE(modelName(model));
        const std::string word = model == Model::Split ? "split" : "emulator";
        // A "DP Split" file carries its code bank's CRC-8 at 0xFFFF.
        std::vector<std::uint8_t> bank(0x10000, 0xFF);
        std::copy(data.begin(), data.end(), bank.begin());
        const std::uint8_t check = firmware::Crc8(std::span(bank).first(0xFFFF));
        const std::string path =
            write(word + ".hex", HexWriter().block(0, data, 32).linear(0).data(0xFFFF, {check}).end().text());
        const int position = model == Model::Split ? 0 : 1;
        const auto updateAs = [&] {
            select(gui::MainId::Model, position);
            load(path);
            updateWatchingTheErase();
        };

        // Where the pages fall, from a healthy update.
        start(word + ",flash=" + (folder / (word + "-healthy.bin")).string());
        tick();
        updateAs();
        std::vector<std::size_t> pages;
        const auto trace = sim->i2cTrace();
        for (std::size_t i = 0; i < trace.size(); ++i)
            if (frames::isDataPort(trace[i])) pages.push_back(i + 1);
        ASSERT_FALSE(pages.empty());
        closeWindow();

        const std::string flash = (folder / (word + ".bin")).string();
        start(word + ",flash=" + flash + ",power-cut-after=" + std::to_string(pages[pages.size() / 2] - 1));
        tick();
        updateAs();
        EXPECT_EQ(op.messages().back().message.text.rfind("Upgrade failed！！！\nThe converter stopped answering during "
                                                          "programming at ", 0), 0u)
            << op.messages().back().message.text;
        closeWindow();

        start(word + ",flash=" + flash);
        tick();
        EXPECT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "No firmware");
        EXPECT_EQ(op.messages().back().message.text, NoFirmwareText);
        updateAs();
        EXPECT_EQ(op.messages().back().message.text, "Upgrade completed.");
        tick();
        EXPECT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "Connected 2");
        EXPECT_EQ(state->cells.ModelFlag.load(), model);
        closeWindow();
    }
}

TEST_F(FirmwareUpdateWindow, RefusalsReachNothing) {
    start("emulator");
    struct Case {
        const char* name;
        std::string file;
        bool connected;
        const char* message;
    };
    const Case cases[] = {
        {"not connected", hex, false, "Upgrade failed, please check if the USB cable is properly connected!"},
        // Too small to be firmware: the window's words, and under them why.
        {"small file", std::string(51'200, ' '), true,
         "File error!\nthe file holds no Intel HEX records, not even the end-of-file record"},
        {"small whole file", HexWriter().data(0, {1, 2, 3}).end().text(), true,
         "File error!\nthe file holds 32 bytes; a converter firmware file holds more than 51200"},
        {"small cut copy", hex.substr(0, hex.find(':', 40 * 20)), true,
         "File error!\nline 12: the file ends after this line without its end-of-file record"},
        {"bad record", hex.substr(0, 2000) + ":0100000041BF\r\n" + hex.substr(2000), true,
         "The firmware file cannot be used for DP Emulator: line"},
        {"binary", std::string(60'000, '\x01'), true,
         "The firmware file cannot be used for DP Emulator: line 1: this is not an Intel HEX record"},
        // A copy that stopped half way, at a line boundary.
        {"cut short", hex.substr(0, hex.rfind(":00000001FF")), true,
         "The firmware file cannot be used for DP Emulator: line 1026: the file ends after this line without its "
         "end-of-file record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeWindow();
        start("emulator");
        tick();
        if (!c.connected) sim->unplug();
        load(write("fw.hex", c.file));
        sim->clearTrace();
        const std::size_t shownBefore = op.messages().size();
        click(gui::MainId::Update);
        ASSERT_EQ(op.messages().size(), shownBefore + 1);
        const Message shown = op.messages().back().message;
        EXPECT_EQ(shown.text.rfind(c.message, 0), 0u) << shown.text;
        EXPECT_EQ(shown.icon, MessageIcon::Warning);
        EXPECT_TRUE(sim->trace().empty());
        EXPECT_FALSE(window->timer(gui::TimerId::UpdateStart).IsRunning());
    }
}

// What is wrong with the file, or that there is none, is said first: no
// question is asked that its answer could not mend.
TEST_F(FirmwareUpdateWindow, FileChecksComeBeforeQuestions) {
    start("split");
    tick();
    std::size_t shownBefore = op.messages().size();
    click(gui::MainId::Update);
    ASSERT_EQ(op.messages().size(), shownBefore + 1);
    EXPECT_EQ(op.messages().back().message.text,
              "File error!\nNo firmware file is loaded. Press Load, choose the converter's firmware file (Intel HEX) "
              "and press Update again.");

    select(gui::MainId::Model, 1);  // MODEL "DP Emulator" on a converter that reports "DP Split"
    load(write("sum.hex", hex.substr(0, 2000) + ":0100000041BF\r\n" + hex.substr(2000)));
    sim->clearTrace();
    shownBefore = op.messages().size();
    click(gui::MainId::Update);
    ASSERT_EQ(op.messages().size(), shownBefore + 1) << "a question before the file's fault";
    EXPECT_EQ(op.messages().back().message.text.rfind("The firmware file cannot be used for DP Emulator: line ", 0), 0u)
        << op.messages().back().message.text;
    EXPECT_TRUE(sim->trace().empty());
}

// A converter restarted by "Reset" is asked again at the next tick, as after
// an update: one whose firmware is gone shows so, and "Update" stays usable.
TEST_F(FirmwareUpdateWindow, AResetIsFollowedByAskingTheConverterAgain) {
    start("split");
    tick();
    ASSERT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "Connected 2");
    sim->converter().flash().eraseBlock(0x8000);  // the code bank's end, with its check value
    click(gui::MainId::Reset);
    tick();
    EXPECT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "No firmware");
    EXPECT_EQ(window->GetTitle(), "Zorvan USB V2.10");
    EXPECT_TRUE(control<wxButton>(gui::MainId::Update)->IsEnabled());
    EXPECT_EQ(op.messages().back().message.text, NoFirmwareText);
}

TEST_F(FirmwareUpdateWindow, AnsweringNoStartsNothing) {
    start("emulator");
    tick();
    load(write("fw.hex", hex));
    sim->clearTrace();
    op.answerNext(Answer::No);
    click(gui::MainId::Update);
    ASSERT_EQ(op.messages().size(), 1u);
    const Message question = op.messages()[0].message;
    EXPECT_EQ(question.text, "Are you sure you want to update the firmware？");
    EXPECT_EQ(question.title, "Update");
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_FALSE(window->timer(gui::TimerId::UpdateStart).IsRunning());
    EXPECT_FALSE(state->session.arbiter().holding(ConverterWork::FirmwareUpdate));
    EXPECT_TRUE(sim->trace().empty());
}

// MODEL set to the model the converter's version does not report: the window
// names both and goes on only on a yes, and the update's own question follows;
// the converter restarted on the image then shows whether it takes it.
// Where MODEL agrees, or the converter runs no firmware to report a model,
// nothing more is asked (the other tests here).
TEST_F(FirmwareUpdateWindow, AModelTheConverterDoesNotReportIsProgrammedOnlyOnAYes) {
    struct Case {
        const char* sim;
        int position;  // in the MODEL list
        Model reported;
        Model chosen;
    };
    for (const Case c : {Case{"emulator", 0, Model::Emulator, Model::Split}, Case{"split", 1, Model::Split, Model::Emulator}}) {
        SCOPED_TRACE(c.sim);
        closeWindow();
        start(c.sim);
        tick();
        ASSERT_EQ(state->cells.ModelFlag.load(), c.reported);
        select(gui::MainId::Model, c.position);
        load(write("fw.hex", hex));
        const std::size_t shownBefore = op.messages().size();
        sim->clearTrace();

        op.answerNext(Answer::No);
        click(gui::MainId::Update);
        ASSERT_EQ(op.messages().size(), shownBefore + 1);
        const Message question = op.messages().back().message;
        const std::string chosenName = modelName(c.chosen);
        EXPECT_EQ(question.text, std::string("The converter's firmware version says it is a ") + modelName(c.reported) +
                                     ", but MODEL is set to " + chosenName + ". A " + chosenName +
                                     " image is no firmware this converter can run. Program the " + chosenName +
                                     " image all the same?");
        EXPECT_EQ(question.title, "Update");
        EXPECT_EQ(question.buttons, MessageButtons::YesNo);
        EXPECT_EQ(question.icon, MessageIcon::Warning);
        EXPECT_FALSE(window->timer(gui::TimerId::UpdateStart).IsRunning());
        EXPECT_FALSE(state->session.arbiter().busy());
        EXPECT_TRUE(sim->trace().empty());

        updateWatchingTheErase({}, 2);
        const auto shown = op.messages();
        EXPECT_EQ(shown[shown.size() - 3].message.text, question.text);
        EXPECT_EQ(shown[shown.size() - 2].message.text, firmware::ConfirmText);
        // Programmed as asked, but the converter restarted on it goes on as
        // the model it is: no success.
        EXPECT_EQ(shown.back().message.text,
                  std::string(firmware::FailedText) + "\n" + firmware::OtherModelStartedText(c.chosen, c.reported) +
                      " Choose its model, load its firmware file and update it again.");
        const auto image = firmware::BuildFirmwareImage(hex, c.chosen);
        for (std::size_t i = 0; i < image.size(); i += 0x1111)
            ASSERT_EQ(sim->converter().flash().read(static_cast<std::uint32_t>(i)), image[i]) << i;
    }
}

TEST_F(FirmwareUpdateWindow, UpdatesEitherModelToCompletion) {
    for (const char* model : {"split", "emulator"}) {
        SCOPED_TRACE(model);
        closeWindow();
        start(model);
        tick();
        load(write("fw.hex", hex));
        updateWatchingTheErase();
        EXPECT_EQ(op.messages().back().message.text, "Upgrade completed.");
        EXPECT_FALSE(window->progressWindow().IsShown());
        const auto image = firmware::BuildFirmwareImage(hex, state->cells.ModelFlag.load());
        for (std::size_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(sim->converter().flash().read(static_cast<std::uint32_t>(i)), image[i]) << i;
    }
}

// The cells keep the previous update's end (102 after a completed one, 200
// after a failed one) and the worker writes nothing until its erase has
// ended: timer 2 must not take that end for the second update's while it
// erases, and each update ends with its own result.
TEST_F(FirmwareUpdateWindow, ASecondUpdateEndsWithItsOwnResult) {
    struct Case {
        const char* name;
        bool firstFails;
    };
    for (const Case c : {Case{"after a completed one", false}, Case{"after a failed one", true}}) {
        for (const char* model : {"split", "emulator"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + model);
            closeWindow();
            start(model);
            tick();
            load(write("fw.hex", hex));
            const auto stuckIf = [&](bool fails) { return [this, fails] { if (fails) stickABitInTheFirstBlock(); }; };

            updateWatchingTheErase(stuckIf(c.firstFails));
            const std::string failed = std::string("Upgrade failed！！！\n") + firmware::ReadBackDiffersText;
            EXPECT_EQ(op.messages().back().message.text, c.firstFails ? failed : "Upgrade completed.");
            if (c.firstFails) {
                // A failed update keeps "Update" off until the next arrival.
                sim->unplug();
                tick();
                sim->plug();
                tick();
            }
            updateWatchingTheErase(stuckIf(!c.firstFails));
            EXPECT_EQ(op.messages().back().message.text, c.firstFails ? "Upgrade completed." : failed);
        }
    }
}

TEST_F(FirmwareUpdateWindow, AnUpdateThatFailsAtOnceIsNotStartedOverByTimerOne) {
    start("emulator");
    tick();
    load(write("fw.hex", hex));
    state->cells.ChipVersion = 0;  // arrived, but the bridge does not answer
    sim->clearTrace();
    op.answerNext(Answer::Yes);
    click(gui::MainId::Update);
    state->updateWorker.wait();
    tick(gui::TimerId::UpdateStart);
    tick(gui::TimerId::UpdatePoll);
    EXPECT_EQ(op.messages().back().message.text,
              "Upgrade failed！！！\nNo bridge answers, so nothing was sent. Unplug the USB-I2C bridge, plug it in "
              "again, wait for \"Connected 2\" and update again.");
    // The update sent nothing; the window then asked the converter again.
    const auto trace = sim->i2cTrace();
    EXPECT_FALSE(std::any_of(trace.begin(), trace.end(), frames::isEraseCommand));
    EXPECT_FALSE(std::any_of(trace.begin(), trace.end(), frames::isDataPort));
    EXPECT_EQ(control<wxButton>(gui::MainId::Indicator)->GetLabel(), "Connected 2");
    EXPECT_TRUE(control<wxButton>(gui::MainId::Update)->IsEnabled());
}

TEST_F(FirmwareUpdateWindow, WhileAnUpdateRunsTheConverterIsNotReachedFromTheWindow) {
    start("emulator");
    tick();
    load(write("fw.hex", hex));
    std::size_t streamsBefore = 0;
    {
        // Held here, the bus keeps the worker at its start, so the update is
        // surely running while the window is used.
        auto held = state->bus.exclusive();
        op.answerNext(Answer::Yes);
        click(gui::MainId::Update);
        ASSERT_TRUE(state->session.arbiter().holding(ConverterWork::FirmwareUpdate));
        tick(gui::TimerId::UpdateStart);

        click(gui::MainId::Update);
        click(gui::MainId::Reset);
        click(gui::MainId::EdidSet);
        click(gui::MainId::EdidStudy);
        click(gui::MainId::EdidExport);
        ASSERT_EQ(op.messages().size(), 6u);
        EXPECT_EQ(op.messages()[1].message.text, "A firmware update is already running. Wait until it has ended.");
        EXPECT_EQ(op.messages()[2].message.text.rfind("The reset has to wait", 0), 0u);
        EXPECT_EQ(op.messages()[3].message.text.rfind("EDID Set has to wait", 0), 0u);
        EXPECT_EQ(op.messages()[4].message.text.rfind("EDID Study has to wait", 0), 0u);
        EXPECT_EQ(op.messages()[5].message.text.rfind("EDID Export has to wait", 0), 0u);

        // A re-plug during the update: the arrival work waits; a new speed waits.
        sim->unplug();
        tick();
        sim->plug();
        streamsBefore = count(Kind::SetStream);
        const std::size_t opensBefore = count(Kind::OpenDevice);
        tick();
        select(gui::MainId::Speed, 2);
        EXPECT_EQ(count(Kind::OpenDevice), opensBefore);
        EXPECT_EQ(count(Kind::SetStream), streamsBefore);
        EXPECT_EQ(window->LastNotifyState(), DeviceEvent::Removed);
    }
    state->updateWorker.wait();
    tick();  // the arrival and the new speed follow now
    EXPECT_EQ(window->LastNotifyState(), DeviceEvent::Arrived);
    EXPECT_GT(count(Kind::SetStream), streamsBefore);
    EXPECT_EQ(sim->streamMode(), 2u);
}

}  // namespace
}  // namespace cv1::test
