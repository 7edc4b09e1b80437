// Any bytes as the EDID of the monitor behind a simulated converter, read by
// EDID Study and then shown as the main window shows a study: as text, in the
// editor's fields, and in the EDID report. The first byte chooses the model
// (bit 0: "DP Emulator") and the output (bit 1: Out2). What a study loads is
// the monitor's bytes as far as its extension count says (bytes beyond the
// monitor's EDID read as zeros), never more than the buffers hold; it is a
// success exactly when the EDID passes its check; the text shown reads back
// as the same bytes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/converter_bus.h"
#include "edid/edid_checksums.h"
#include "edid/edid_fields.h"
#include "edid/edid_files.h"
#include "edid/edid_image.h"
#include "edid/edid_text.h"
#include "edid/report/edid_report.h"
#include "fuzz_check.h"
#include "operator/operation.h"
#include "operator/scripted_operator.h"
#include "sim_bridge.h"
#include "sim_options.h"
#include "transfer/edid_study.h"
#include "virtual_clock.h"

namespace {

// The simulator reads the monitor's EDID from a file, as the operator gives
// it; one file a process, removed when the run ends.
const std::string& monitorFile() {
    static const std::string path = "/tmp/cv1-edid-study-fuzz-" + std::to_string(getpid()) + ".bin";
    // Registered after the name exists, so it runs before the name goes.
    static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

void showAsTheWindowDoes(const std::vector<std::uint8_t>& studied) {
    FUZZ_CHECK(cv1::edid::ParseEdidText(cv1::edid::ShowEdidText(studied, false)) == studied);
    const cv1::edid::EdidFields fields = cv1::edid::DecodeEdidFields(cv1::edid::EdidWorkImage(studied));
    FUZZ_CHECK(!cv1::edid::ShowEdidFields(fields).PixelClock.empty());
    try {
        const cv1::edid::EdidReport report = cv1::edid::BuildEdidReport(studied);
        FUZZ_CHECK(report.byteCount == studied.size());
    } catch (const cv1::edid::NotAnEdid&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 1 + cv1::edid::EdidImageSize) return 0;
    const bool emulator = (data[0] & 1) != 0;
    const std::uint8_t output = emulator ? 0 : static_cast<std::uint8_t>((data[0] >> 1) & 1);
    const std::vector<std::uint8_t> monitor(data + 1, data + size);
    {
        std::ofstream file(monitorFile(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(monitor.data()), static_cast<std::streamsize>(monitor.size()));
    }

    const std::string sink = output == 0 ? "sink1=" : "sink2=";
    const cv1::sim::SimOptions options =
        cv1::sim::parseSimOptions(std::string(emulator ? "emulator," : "split,") + sink + monitorFile());
    cv1::test::VirtualClock clock;
    std::optional<cv1::sim::SimBridge> simulated;
    try {
        simulated.emplace(options, clock);
    } catch (const std::runtime_error&) {
        return 0;  // a file the simulator takes for no EDID: no monitor to study
    }
    cv1::sim::SimBridge& bridge = *simulated;
    cv1::StateCells cells;
    cv1::ConverterBus bus(bridge, cells, clock);
    bridge.CH341OpenDevice(0);
    cells.ChipVersion = bridge.CH341GetVerIC(0);
    cells.ConverterConnected = 1;
    cells.ModelFlag = options.model;
    cells.StudyPrepPending = 1;
    cv1::ScriptedOperator op;
    cv1::OperationContext context{bus, cells, op, op};

    const cv1::DeviceResult studied = cv1::transfer::StudyEdid(context, output);
    if (studied.data.empty()) return 0;

    // A "DP Split" reads 256 bytes of its monitor, the firmware of a
    // "DP Emulator" 512.
    std::vector<std::uint8_t> read = monitor;
    read.resize(emulator ? cv1::edid::EdidImageSize : cv1::transfer::SinkEdidBytes);
    read.resize(cv1::edid::EdidImageSize, 0x00);
    FUZZ_CHECK(studied.data.size() == (read[cv1::edid::EdidByte::ExtensionCount] + 1u) * cv1::edid::EdidBlockSize);
    FUZZ_CHECK(std::equal(studied.data.begin(), studied.data.end(), read.begin()));
    FUZZ_CHECK(studied.succeeded() == (cv1::edid::ValidateEdid(read) == cv1::edid::EdidValidity::Good));
    showAsTheWindowDoes(studied.data);
    return 0;
}
