#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "environment.h"
#include "gui_fixture.h"
#include "records/sqlite_record_store.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

void setRecordsTarget(const std::string& value) { setEnvironment("CV1_RECORDS", value.empty() ? nullptr : value.c_str()); }

class WindowRecords : public MainWindowFixture {
protected:
    void TearDown() override {
        MainWindowFixture::TearDown();
        setRecordsTarget("");
    }
};

TEST_F(WindowRecords, EachOperationIsKeptWithWhatTheNextRoundFound) {
    const ScratchFolder folder;
    const std::string file = (folder / "records.sqlite").string();
    setRecordsTarget("sqlite:" + file);
    start("split");
    state->Choice.text = "sim:split";
    tick();
    click(gui::MainId::Reset);
    {
        records::SqliteRecordStore store(file);
        EXPECT_TRUE(store.list({}).empty()) << "kept before a connection round could say what runs now";
    }
    tick();
    {
        records::SqliteRecordStore store(file);
        const auto kept = store.list({});
        ASSERT_EQ(kept.size(), 1u);
        const records::OperationRecord& done = kept[0].record;
        EXPECT_EQ(done.operation, "reset");
        EXPECT_EQ(done.result, records::RecordResult::Done);
        EXPECT_EQ(done.slot, "sim:split");
        EXPECT_EQ(done.model, "DP Split");
        EXPECT_EQ(done.versionBefore, "V105");
        EXPECT_EQ(done.versionAfter, "V105");
        EXPECT_FALSE(done.station.empty());
    }
    closeWindow();

    // A reset the bridge refuses fails; closing the window keeps its record.
    start("split,pins-refused");
    tick();
    click(gui::MainId::Reset);
    closeWindow();
    records::SqliteRecordStore store(file);
    records::RecordFilter failed;
    failed.result = records::RecordResult::Failed;
    const auto refused = store.list(failed);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].record.operation, "reset");
    EXPECT_FALSE(refused[0].record.reason.empty());
}

TEST_F(WindowRecords, AStoreThatCannotBeOpenedIsToldAndTheWindowWorksOn) {
    const ScratchFolder folder;
    const std::string damaged = (folder / "damaged.sqlite").string();
    std::ofstream(damaged) << std::string(4096, 'x');
    setRecordsTarget("sqlite:" + damaged);
    start("emulator");
    wxTheApp->ProcessPendingEvents();
    const auto shown = op.messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().message.text.find("keeps no records"), std::string::npos) << shown.back().message.text;
    EXPECT_NE(shown.back().message.text.find(damaged), std::string::npos);
    // Another file is named where the window takes it, not with cv1's options.
    EXPECT_TRUE(shown.back().message.text.ends_with("; name another with CV1_RECORDS=sqlite:PATH"))
        << shown.back().message.text;
    tick();
    click(gui::MainId::Reset);
    tick();
    EXPECT_EQ(op.messages().size(), shown.size());
}

}  // namespace
}  // namespace cv1::test
