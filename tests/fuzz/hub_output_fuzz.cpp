// Any output of the hub tool, cut into pieces anywhere, through the reader
// that recognises its lines. The reader keeps every byte in order, counts
// each recognised line as one more step, and shows each status with the piece
// that caused it at its end; the passing line leaves the step alone and
// hides the line, and every other recognised line is one step more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "hubtool/hub_tool_output.h"

namespace {

using cv1::hubtool::HubToolStatus;

class Recorder : public cv1::hubtool::HubToolObserver {
public:
    void showStatus(const HubToolStatus& status) override { statuses.push_back(status); }
    void endRun(const std::string&) override { FUZZ_CHECK(false); }  // only the run ends a run
    std::vector<HubToolStatus> statuses;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each piece: a length byte, then that many bytes of output.
    Recorder recorder;
    cv1::hubtool::HubToolOutputReader reader(&recorder);
    cv1::hubtool::HubToolOutputReader collector(nullptr);
    std::string everything;
    int lastStep = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const std::string_view piece(reinterpret_cast<const char*>(data + at + 1), length);
        at += 1 + length;
        everything.append(piece);
        const std::size_t before = recorder.statuses.size();
        reader.addPiece(piece);
        collector.addPiece(piece);
        FUZZ_CHECK(reader.output() == everything && collector.output() == everything);
        FUZZ_CHECK(reader.chunk() == cv1::hubtool::TrimChunk(piece));
        FUZZ_CHECK(recorder.statuses.size() - before <= 1);
        FUZZ_CHECK(collector.step() == 0 && collector.phase().empty());
        if (recorder.statuses.size() == before) {
            FUZZ_CHECK(reader.step() == lastStep);
            continue;
        }
        const HubToolStatus& status = recorder.statuses.back();
        FUZZ_CHECK(status.text.ends_with(reader.chunk()));
        // The passing line is told by its words, not by its bar position: the
        // 101st counted line puts the bar at 101 as well.
        if (reader.chunk().starts_with("Return_Value = 0x1")) {
            FUZZ_CHECK(status.barPosition == 101 && !status.shown && reader.step() == lastStep);
            FUZZ_CHECK(reader.phase() == "Update PASS  ");
        } else {
            FUZZ_CHECK(status.barPosition == lastStep + 1 && reader.step() == lastStep + 1);
            FUZZ_CHECK(status.shown == (status.barPosition <= 100));
            lastStep = reader.step();
        }
    }
    return 0;
}
