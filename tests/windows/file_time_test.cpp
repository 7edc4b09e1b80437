#include "platform/file_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
using cv1::platform::lastWriteLocalTime;

namespace {

// The zone the test registration sets; the expectations below are its times.
constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

struct Stamp {
    const char* name;
    std::chrono::sys_seconds utc;
    int year, month, day, hour, minute, second, dayOfYear;
};

using namespace std::chrono;

// Names the case in test lists instead of dumping its bytes.
void PrintTo(const Stamp& stamp, std::ostream* out) { *out << stamp.name; }

const Stamp stamps[] = {
    {"Winter", sys_days{2021y / January / 15} + 12h, 2021, 1, 15, 13, 0, 0, 14},
    {"Summer", sys_days{2021y / July / 15} + 12h + 34min + 56s, 2021, 7, 15, 14, 34, 56, 195},
    {"LocalNewYear", sys_days{2021y / December / 31} + 23h + 30min, 2022, 1, 1, 0, 30, 0, 0},
    {"LeapDay", sys_days{2024y / February / 29} + 22h + 59min + 59s, 2024, 2, 29, 23, 59, 59, 59},
};

class LastWriteLocalTime : public testing::TestWithParam<Stamp> {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        if (zone == nullptr || std::string(zone) != CentralEurope)
            GTEST_SKIP() << "expects TZ=" << CentralEurope << ", which the ctest registration sets";
        file = fs::temp_directory_path() / ("cv1-file-time-" + std::to_string(std::random_device{}()) + ".hex");
        std::ofstream(file) << ":00000001FF\n";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!file.empty()) fs::remove(file, ignored);
    }

    fs::path file;
};

TEST_P(LastWriteLocalTime, ShowsTheWallClockOfThatDate) {
    const Stamp& stamp = GetParam();
    fs::last_write_time(file, file_clock::from_sys(stamp.utc));

    const auto local = lastWriteLocalTime(file);
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->tm_year + 1900, stamp.year);
    EXPECT_EQ(local->tm_mon + 1, stamp.month);
    EXPECT_EQ(local->tm_mday, stamp.day);
    EXPECT_EQ(local->tm_hour, stamp.hour);
    EXPECT_EQ(local->tm_min, stamp.minute);
    EXPECT_EQ(local->tm_sec, stamp.second);
    EXPECT_EQ(local->tm_yday, stamp.dayOfYear);
}

INSTANTIATE_TEST_SUITE_P(Dates, LastWriteLocalTime, testing::ValuesIn(stamps),
                         [](const testing::TestParamInfo<Stamp>& info) { return std::string(info.param.name); });

TEST(LastWriteLocalTimeOfMissingFile, IsEmpty) {
    EXPECT_FALSE(lastWriteLocalTime(fs::temp_directory_path() / "cv1-no-such-file-7f3e.hex").has_value());
}

}  // namespace
