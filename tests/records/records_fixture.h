#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <filesystem>
#include <string>

#include "records/operation_record.h"

namespace cv1::records::test {

// What a line's station writes after one converter's update.
inline OperationRecord sampleRecord(const std::string& unit, RecordResult result, const std::string& started) {
    OperationRecord record;
    record.started = started;
    record.ended = started.substr(0, 20) + "900Z";
    record.station = "station-1";
    record.slot = "usb:1-4.2";
    record.unit = unit;
    record.model = "DP Emulator";
    record.versionBefore = "V01.02.0A";
    record.versionAfter = result == RecordResult::Done ? "V01.02.0B" : "";
    record.operation = "firmware update";
    record.options = "firmware update em.hex --yes";
    record.inputName = "em.hex";
    record.inputSha256 = std::string(64, 'a');
    record.imageCrc = "5C";
    record.edidChecksum = "";
    record.edidName = "";
    record.result = result;
    record.reason = result == RecordResult::Done ? "" : "Upgrade failed: 固件 ü";
    record.toolVersion = "2.10";
    return record;
}

// A PostgreSQL server for the tests: one of their own
// (tests/records/postgres_server.sh), or, where CV1_TEST_POSTGRES_URI names
// one, that server (the Windows tests under Wine use the one the Linux side
// started, on loopback), which the tests cannot stop.
class PostgresServer {
public:
    // `folder` (one the server's unprivileged user may enter) holds the
    // server's files, removed when it stops.
    explicit PostgresServer(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (const char* uri = std::getenv("CV1_TEST_POSTGRES_URI"); uri && *uri) {
            uri_ = uri;
            return;
        }
        run("init");
        start();
    }
    ~PostgresServer() {
        if (running_) run("stop");
        std::error_code ignored;
        std::filesystem::remove_all(folder_ / "server", ignored);
    }
    // Whether the tests may stop and start it.
    bool ours() const { return running_; }
    void start() {
        uri_ = run("start");
        running_ = true;
    }
    void stop() {
        run("stop");
        running_ = false;
    }
    const std::string& uri() const { return uri_; }

private:
    std::string run(const std::string& verb) {
        const std::string command = "bash '" CV1_POSTGRES_SERVER_SCRIPT "' " + verb + " '" + (folder_ / "server").string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) throw std::runtime_error("cannot run " + command);
        std::string output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        if (pclose(pipe) != 0) throw std::runtime_error(command + " failed");
        while (!output.empty() && output.back() == '\n') output.pop_back();
        return output;
    }

    std::filesystem::path folder_;
    std::string uri_;
    bool running_ = false;
};

}  // namespace cv1::records::test
