// How fast records are kept, and what keeping them adds to a line's work.
// Writes N records one transaction each (as cv1 keeps them, one per
// converter operation) into an SQLite file and, when a server is named, to
// PostgreSQL, and prints records per second and the time one record takes:
// opening the store as a run does, and keeping a record, against one update
// of a "DP Emulator" (line_bench: about 70 s at 1 ms a bridge call).
//
//   records_bench [--count N] [--postgres URI] [--update-seconds S]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "records/postgres_record_store.h"
#include "records/record_keeper.h"
#include "records/sqlite_record_store.h"

using namespace cv1::records;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

OperationRecord benchRecord(int index) {
    OperationRecord record;
    record.started = "2027-01-04T08:00:00.000Z";
    record.ended = "2027-01-04T08:01:10.000Z";
    record.station = "bench";
    record.slot = "usb:1-4." + std::to_string(index % 8);
    record.unit = "SN-" + std::to_string(index);
    record.model = "DP Emulator";
    record.versionBefore = "V01.02.0A.00.00.";
    record.versionAfter = "V01.02.0B.00.00.";
    record.operation = "firmware update";
    record.options = "--bridge usb:1-4.2 firmware update em.hex --yes";
    record.inputName = "em.hex";
    record.inputSha256 = std::string(64, 'c');
    record.result = index % 10 ? RecordResult::Done : RecordResult::Failed;
    record.reason = record.result == RecordResult::Done ? "Upgrade completed." : "usb fail!!!";
    record.toolVersion = "bench";
    return record;
}

// Opens the target as a run does and keeps one record: a run's whole cost.
double oneRunSeconds(const RecordTarget& target) {
    const Clock::time_point start = Clock::now();
    RecordKeeper keeper(target);
    keeper.keep(benchRecord(0));
    return secondsSince(start);
}

template <typename Store>
void measure(const char* name, Store& store, const RecordTarget& target, int count, double updateSeconds) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) store.add(benchRecord(i));
    const double seconds = secondsSince(start);
    const double run = oneRunSeconds(target);
    std::printf("%-10s %6d records in %.3f s: %8.0f records/s, %.2f ms each; opening and one record %.1f ms, "
                "%.4f %% of one %.0f s update\n",
                name, count, seconds, count / seconds, 1e3 * seconds / count, 1e3 * run,
                100 * run / updateSeconds, updateSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 2000;
    std::string postgres;
    double updateSeconds = 69.9;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--count")
            count = std::atoi(argv[i + 1]);
        else if (option == "--postgres")
            postgres = argv[i + 1];
        else if (option == "--update-seconds")
            updateSeconds = std::atof(argv[i + 1]);
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "cv1-records-bench.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    {
        SqliteRecordStore sqlite(file.string());
        measure("sqlite", sqlite, {RecordTarget::Kind::Sqlite, file.string()}, count, updateSeconds);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    if (!postgres.empty()) {
        PostgresRecordStore server(postgres);
        measure("postgresql", server, {RecordTarget::Kind::Postgres, postgres}, count, updateSeconds);
    }
    return 0;
}
