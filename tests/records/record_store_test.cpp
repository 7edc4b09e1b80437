#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "records/postgres_record_store.h"
#include "records/record_keeper.h"
#include "records/record_summary.h"
#include "records/record_target.h"
#include "records/sha256.h"
#include "records/sqlite_record_store.h"
#include "environment.h"
#include "records_fixture.h"
#include "scratch_folder.h"
#include "vocabulary/input_error.h"

namespace cv1::records::test {
namespace {

using cv1::test::ScratchFolder;

// Another program's doing to an SQLite file.
void runSql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(Sha256, MatchesTheStandardsExamples) {
    const std::string million(1000000, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block's end.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}};
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), digest)
            << text.size() << " bytes";
}

TEST(RecordTarget, TakesTheOptionBeforeTheEnvironmentAndRefusesWhatItCannotUse) {
    EXPECT_EQ(chooseRecordTarget("sqlite:/tmp/a.sqlite", false, "postgresql://h/db").location, "/tmp/a.sqlite");
    EXPECT_EQ(chooseRecordTarget("", false, "postgresql://h/db").kind, RecordTarget::Kind::Postgres);
    EXPECT_EQ(chooseRecordTarget("sqlite:x", true, nullptr).kind, RecordTarget::Kind::None);
    EXPECT_THROW(chooseRecordTarget("mysql://h/db", false, nullptr), InputError);
    EXPECT_THROW(chooseRecordTarget("sqlite:", false, nullptr), InputError);
    try {
        chooseRecordTarget("postgresql://line:s3cret@h/db", false, nullptr);
        FAIL() << "a password on the command line was taken";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("password file"), std::string::npos);
    }
}

TEST(RecordTarget, ShowsAConnectionWithoutItsPassword) {
    const std::string shown = connectionShown("postgresql://line:s3cret@records.example:5433/factory");
    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
    EXPECT_NE(shown.find("host=records.example"), std::string::npos);
    EXPECT_NE(shown.find("dbname=factory"), std::string::npos);
    EXPECT_TRUE(connectionHasPassword("host=h password=x"));
    EXPECT_FALSE(connectionHasPassword("postgresql://line@h/db"));
}

TEST(SqliteRecords, KeepEveryFieldAndListNewestFirstThroughFilters) {
    const ScratchFolder folder;
    const std::string file = (folder.path() / "sub" / "records.sqlite").string();
    {
        SqliteRecordStore store(file);
        store.add(sampleRecord("A1", RecordResult::Done, "2027-01-03T08:00:00.000Z"));
        store.add(sampleRecord("A2", RecordResult::Failed, "2027-01-04T09:00:00.000Z"));
        store.add(sampleRecord("A3", RecordResult::Declined, "2027-01-04T10:00:00.000Z"));
    }
    SqliteRecordStore reopened(file);
    const auto all = reopened.list({});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].record.unit, "A3");
    EXPECT_EQ(all[2].record.unit, "A1");
    const OperationRecord expected = sampleRecord("A2", RecordResult::Failed, "2027-01-04T09:00:00.000Z");
    const OperationRecord& kept = all[1].record;
    EXPECT_EQ(kept.reason, expected.reason);
    EXPECT_EQ(kept.inputSha256, expected.inputSha256);
    EXPECT_EQ(kept.result, RecordResult::Failed);
    EXPECT_EQ(kept.slot, expected.slot);

    RecordFilter since;
    since.since = "2027-01-04";
    EXPECT_EQ(reopened.list(since).size(), 2u);
    RecordFilter failed;
    failed.result = RecordResult::Failed;
    ASSERT_EQ(reopened.list(failed).size(), 1u);
    EXPECT_EQ(reopened.list(failed)[0].record.unit, "A2");
    RecordFilter unit;
    unit.unit = "A1";
    unit.operation = "firmware update";
    EXPECT_EQ(reopened.list(unit).size(), 1u);
    unit.operation = "edid set";
    EXPECT_TRUE(reopened.list(unit).empty());
}

TEST(SqliteRecords, RefuseFilesThatAreNotTheirs) {
    const ScratchFolder folder;
    const std::string damaged = (folder / "damaged.sqlite").string();
    std::ofstream(damaged) << "this is not a database, just text long enough to have a header of some kind......";
    const std::string foreign = (folder / "foreign.sqlite").string();
    runSql(foreign, "CREATE TABLE songs (title TEXT)");
    const std::string newer = (folder / "newer.sqlite").string();
    { SqliteRecordStore store(newer); }
    runSql(newer, "PRAGMA user_version=99");

    // Each says what is wrong, and that another records file is the way on,
    // which each front end names its own way.
    using Remedy = RecordStoreError::Remedy;
    for (const auto& [path, says, remedy] :
         {std::tuple{damaged, "is not a records file", Remedy::NameAnother},
          std::tuple{foreign, "is a database of another program", Remedy::NameAnotherFile},
          std::tuple{newer, "was written by a newer cv1 (schema 99)", Remedy::UseNewerOrNameAnother}}) {
        try {
            SqliteRecordStore store(path);
            ADD_FAILURE() << path << " was taken";
        } catch (const RecordStoreError& error) {
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find("--records"), std::string::npos) << error.what();
            EXPECT_EQ(error.remedy(), remedy) << path;
        }
    }
}

TEST(RecordSummary, GivesTheYieldPerDayStationAndOperationWithTheCommonestReasons) {
    std::vector<StoredRecord> records;
    auto add = [&](const std::string& started, RecordResult result, const std::string& reason) {
        OperationRecord record = sampleRecord("U", result, started);
        record.reason = reason;
        records.push_back({static_cast<long long>(records.size()), record});
    };
    add("2027-01-04T08:00:00.000Z", RecordResult::Done, "");
    add("2027-01-04T08:01:00.000Z", RecordResult::Failed, "usb fail!!!");
    add("2027-01-04T08:02:00.000Z", RecordResult::Failed, "usb fail!!!");
    add("2027-01-04T08:03:00.000Z", RecordResult::Declined, "wrong model");
    add("2027-01-03T08:00:00.000Z", RecordResult::Done, "");
    const auto summary = summarize(records);
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].day, "2027-01-04");
    EXPECT_EQ(summary[0].total, 4u);
    EXPECT_EQ(summary[0].done, 1u);
    EXPECT_EQ(summary[0].failed, 2u);
    EXPECT_EQ(summary[0].declined, 1u);
    ASSERT_EQ(summary[0].reasons.size(), 2u);
    EXPECT_EQ(summary[0].reasons[0], (std::pair<std::string, std::size_t>{"usb fail!!!", 2}));
    EXPECT_EQ(summary[1].day, "2027-01-03");
    EXPECT_TRUE(summary[1].reasons.empty());
}

class PostgresRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new ScratchFolder;
        server_ = new PostgresServer(folder_->path());
    }
    static void TearDownTestSuite() {
        delete server_;
        delete folder_;
    }
    static ScratchFolder* folder_;
    static PostgresServer* server_;
};
ScratchFolder* PostgresRecords::folder_ = nullptr;
PostgresServer* PostgresRecords::server_ = nullptr;

TEST_F(PostgresRecords, KeepEveryFieldAndListThroughFilters) {
    PostgresRecordStore store(server_->uri());
    store.add(sampleRecord("P1", RecordResult::Done, "2027-01-03T08:00:00.125Z"));
    store.add(sampleRecord("P2", RecordResult::Failed, "2027-01-04T09:00:00.000Z"));
    PostgresRecordStore second(server_->uri());  // a second station: the schema is there already
    RecordFilter filter;
    filter.unit = "P1";
    const auto found = second.list(filter);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record.started, "2027-01-03T08:00:00.125Z");
    EXPECT_EQ(found[0].record.reason, "");
    filter = {};
    filter.since = "2027-01-04";
    filter.result = RecordResult::Failed;
    const auto failed = second.list(filter);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].record.reason, "Upgrade failed: 固件 ü");
}

TEST_F(PostgresRecords, ARecordMadeWhileTheServerIsDownWaitsLocallyAndArrivesWithSync) {
    if (!server_->ours()) GTEST_SKIP() << "the tests cannot stop the server they were given";
    const ScratchFolder local;
    cv1::test::setEnvironment("XDG_DATA_HOME", local.path().string().c_str());
    const RecordTarget target{RecordTarget::Kind::Postgres, server_->uri()};
    server_->stop();
    {
        RecordKeeper keeper(target);  // the server is down: the local file must open
        keeper.keep(sampleRecord("LATE", RecordResult::Done, "2027-01-04T11:00:00.000Z"));
        const auto notices = keeper.takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("cv1 records sync"), std::string::npos) << notices[0];
        EXPECT_THROW(keeper.sync(), RecordStoreError);
    }
    server_->start();
    RecordKeeper keeper(target);
    // Opening sends what waited: the next run delivers it, and sync finds nothing more.
    EXPECT_EQ(keeper.takeNotices().size(), 1u);
    EXPECT_EQ(keeper.sync(), 0u);
    RecordFilter late;
    late.unit = "LATE";
    EXPECT_EQ(keeper.list(late).size(), 1u);
}

}  // namespace
}  // namespace cv1::records::test
