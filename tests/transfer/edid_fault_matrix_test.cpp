// Every EDID transfer against every fault the simulator can inject: an unplug
// in each phase of the traffic, no bridge, a flash that stays busy, firmware
// that never gets ready, status polls that time out, a flipped flash bit. In
// each cell the operation ends in failure with the operator told, the progress
// window hidden, nothing changed that a refusal must leave alone, and the bus
// free for the next operation.
//
// The phases come from a healthy run's own traffic, and each unplug cell
// checks in its faulty run's trace that the first transaction lost lies in
// the phase it names.

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>

#include "default_monitors.h"
#include "edid_fault_phases.h"
#include "transfer/edid_export.h"
#include "transfer/edid_set.h"
#include "transfer/edid_study.h"
#include "transfer/transfer_texts.h"
#include "transfer_fixture.h"

namespace cv1::test {
namespace {

using Frames = FaultFrames;

// A fault and what the operation must end with under it.
struct Cell {
    std::string name;
    std::string words;              // simulator words added to the model
    std::vector<std::string> told;  // the operator's messages, in order
    bool flashKept = false;         // refused before any write reached the flash
    std::optional<Phase> cut = std::nullopt;  // an unplug inside this phase
};

class EdidFaultMatrix : public TransferFixture {
protected:
    // The unplug cells: one per phase, cut in the phase's middle.
    static std::vector<Cell> unplugCells(const std::vector<Phase>& phases, const std::vector<std::string>& told) {
        std::vector<Cell> cells;
        for (const Phase& phase : phases) {
            EXPECT_LT(phase.first, phase.end) << phase.name << " holds no transaction";
            cells.push_back(
                {"unplug in " + phase.name, "unplug-after=" + std::to_string(phase.cutInside()), told, false, phase});
        }
        return cells;
    }

    using Work = std::function<DeviceResult(OperationContext&)>;

    // What the operator got to read of `result`: the messages the work
    // showed, then the failure it left to the front end to show.
    std::vector<std::string> seenBy(const DeviceResult& result) const {
        std::vector<std::string> texts = messageTexts();
        if (!result.succeeded() && !result.told) texts.push_back(result.text);
        return texts;
    }

    // The healthy run of `operation` on `model`, as the frames it sent.
    Frames healthyRun(const std::string& model, const Work& operation) {
        start(model);
        cells.StudyPrepPending = 1;
        auto ctx = context();
        EXPECT_TRUE(operation(ctx).succeeded()) << "the healthy run failed";
        return frames();
    }

    // The cut happened where the cell says: everything before its phase went
    // through, and the first transaction lost is one of the phase's own.
    void expectCutInside(const Phase& phase) {
        const auto trace = bridge->i2cTrace();
        std::size_t firstLost = trace.size();
        for (std::size_t i = 0; i < trace.size(); ++i)
            if (!trace[i].acknowledged) {
                firstLost = i;
                break;
            }
        EXPECT_GE(firstLost, phase.first) << "lost before " << phase.name;
        EXPECT_LT(firstLost, phase.end) << "nothing of " << phase.name << " was lost";
    }

    // After an unplug the converter comes back, as the connection monitor
    // sees it, and the same operation succeeds from another thread: the
    // failed one let go of the bus.
    void replugAndRunAgain(const Work& operation) {
        bridge->plug();
        bridge->CH341OpenDevice(0);
        cells.StudyPrepPending = 1;
        op = std::make_unique<ScriptedOperator>();
        bool succeeded = false;
        std::thread other([&] {
            auto ctx = context();
            succeeded = operation(ctx).succeeded();
        });
        other.join();
        EXPECT_TRUE(succeeded) << "the re-plugged converter refused the operation";
    }

    void runWriteMatrix(const Bytes& data, const Work& write);

    const Bytes image = pattern(256);
};

// One write command, `write` (Set or the editor's Write), sending `data`
// through every cell of both models.
void EdidFaultMatrix::runWriteMatrix(const Bytes& data, const Work& write) {
    const std::string err = transfer::EdidErrText, usbFail = transfer::UsbFailText;
    for (const std::string model : {"emulator", "split"}) {
        SCOPED_TRACE(model);
        const Frames healthy = healthyRun(model, write);
        std::vector<Cell> table = unplugCells(EdidWritePhases(model == "emulator", healthy, data.size() / 16), {err});
        // The reset after a whole write is lost: the converter has not taken the EDID.
        table.push_back({"unplug before the reset", "unplug-after=" + std::to_string(healthy.size()),
                         {transfer::ResetRefusedText}});
        const auto named = [&table](const std::string& name) -> Cell& {
            const auto found = std::find_if(table.begin(), table.end(), [&](const Cell& c) { return c.name == name; });
            if (found == table.end()) throw std::logic_error("no cell " + name);
            return *found;
        };
        if (model == "emulator") {
            // The ready register reads nothing after the unplug; the firmware
            // takes a few reads to get ready, so the wait is cut before it saw 0x01.
            named("unplug in session").told = named("unplug in ready wait").told = {usbFail, err};
            named("unplug in session").flashKept = named("unplug in ready wait").flashKept = true;
            table.push_back({"no bridge", "absent", {usbFail, err}, true});
            table.push_back({"firmware never ready", "edid-never-ready", {usbFail, err}, true});
            table.push_back({"three status polls time out", "edid-timeout=2:5:6", {err}});
            table.push_back({"a page never answered", "edid-lost=3", {err}});
            table.push_back({"a flipped bit in the stored EDID", "flip=0x70010:3", {err}});
            // Read back for two seconds more than the closing waits, then given up.
            table.push_back({"the firmware never stores the EDID", "edid-store-ms=600000", {err}, true});
            // The firmware stores its EDID itself: the host orders no erase, so
            // a flash that stays busy holds nothing of the write up.
        } else {
            named("unplug in flash open").flashKept = true;  // the erase never came
            table.push_back({"no bridge", "absent", {err}, true});
            table.push_back({"flash busy past the erase wait", "busy=600", {err}});
            table.push_back({"a flipped bit in the EDID area", "flip=0x3FC40:5", {err}});
            // The firmware's command window plays no part in a "DP Split"
            // write, so never-ready, late and lost pages cannot touch it.
        }
        const std::uint32_t area = model == "split" ? transfer::SplitEdidAddress : transfer::EmulatorEdidAddress;
        for (const Cell& cell : table) {
            SCOPED_TRACE(cell.name);
            start(model + "," + cell.words);
            const Bytes before = flash(area, data.size());
            auto ctx = context();
            const DeviceResult written = write(ctx);
            EXPECT_FALSE(written.succeeded());
            EXPECT_EQ(seenBy(written), cell.told);
            EXPECT_EQ(progressValues().back(), 200) << "progress window left up";
            if (cell.flashKept) {
                EXPECT_EQ(flash(area, data.size()), before);
            }
            if (cell.cut) {
                expectCutInside(*cell.cut);
                replugAndRunAgain(write);
                EXPECT_EQ(flash(area, data.size()), data);
            }
        }
    }
}

TEST_F(EdidFaultMatrix, EdidSetFailsInEveryCell) {
    runWriteMatrix(image, [this](OperationContext& ctx) {
        return transfer::SetEdid(ctx, std::span<const std::uint8_t, 256>(image.data(), 256));
    });
}

TEST_F(EdidFaultMatrix, EditorWriteFailsInEveryCell) {
    // Eight pages: the editor sends what its text holds, here one block.
    const Bytes text = pattern(128);
    runWriteMatrix(text, [&text](OperationContext& ctx) { return transfer::WriteEditorEdid(ctx, text); });
}

// A study that read nothing of the monitor is refused with what to do, as
// Export is; one whose bytes came but do not check is reported and loaded.
TEST_F(EdidFaultMatrix, EdidStudyFailsInEveryCell) {
    const Bytes monitor = sim::DefaultMonitorEdid(0);
    const auto study = [&monitor](OperationContext& ctx) {
        DeviceResult studied = transfer::StudyEdid(ctx, 0);
        if (studied.data != monitor) studied.outcome = DeviceResult::Outcome::Failed;
        return studied;
    };
    for (const std::string model : {"emulator", "split"}) {
        SCOPED_TRACE(model);
        const Frames f = healthyRun(model, study);
        const std::vector<Phase> phases = EdidStudyPhases(model == "emulator", f);
        std::vector<Cell> table = unplugCells(phases, {transfer::StudyUnansweredText});
        table.push_back({"no bridge", "absent", {transfer::StudyUnansweredText}});
        if (model == "emulator") {
            table.push_back({"firmware never ready", "edid-never-ready", {transfer::StudyFirmwareSilentText}});
            table.push_back({"status polls time out on a page never answered", "edid-lost=3", {transfer::ReadErrorText}});
            // A late page (edid-timeout) is answered before its data is read,
            // so the study's bytes stay whole; the study rides it out.
        }
        // A study reads no flash, so a busy flash or a flipped flash bit
        // cannot reach it; the splitter's sink window has no ready register
        // and no status polls.
        for (const Cell& cell : table) {
            SCOPED_TRACE(cell.name);
            start(model + "," + cell.words);
            cells.StudyPrepPending = 1;
            auto ctx = context();
            const DeviceResult studied = transfer::StudyEdid(ctx, 0);
            EXPECT_FALSE(studied.succeeded());
            EXPECT_EQ(seenBy(studied), cell.told);
            EXPECT_EQ(progressValues().back(), 101) << "progress window left up";
            if (cell.cut) {
                expectCutInside(*cell.cut);
                replugAndRunAgain(study);
            }
        }
    }
}

TEST_F(EdidFaultMatrix, EdidExportFailsInEveryCell) {
    const Bytes stored = sim::DefaultMonitorEdid(0);
    const auto exportEdid = [&stored](OperationContext& ctx) {
        DeviceResult exported = transfer::ExportEdid(ctx);
        if (exported.data != stored) exported.outcome = DeviceResult::Outcome::Failed;
        return exported;
    };
    for (const std::string model : {"emulator", "split"}) {
        SCOPED_TRACE(model);
        const std::uint32_t area = transfer::StoredEdidAddress(model == "split" ? Model::Split : Model::Emulator);
        const auto startWith = [&](const std::string& words) {
            start(words.empty() ? model : model + "," + words);
            bridge->converter().flash().eraseBlock(area);
            bridge->converter().flash().program(area, stored);
        };
        startWith("");
        {
            auto ctx = context();
            EXPECT_TRUE(exportEdid(ctx).succeeded()) << "the healthy export failed";
        }
        const Frames f = frames();
        std::vector<Cell> table = unplugCells(EdidExportPhases(f), {transfer::ExportUnansweredText});
        table.push_back({"no bridge", "absent", {transfer::ExportUnansweredText}});
        if (model == "split")
            table.push_back({"unplug before the reset", "unplug-after=" + std::to_string(f.size()),
                             {transfer::ExportResetRefusedText}});
        // Export only reads: no erase makes the flash busy, and the firmware's
        // command window takes no part. A flipped bit is what the flash holds,
        // and showing what the flash holds is what Export is for.
        for (const Cell& cell : table) {
            SCOPED_TRACE(cell.name);
            startWith(cell.words);
            auto ctx = context();
            const DeviceResult exported = transfer::ExportEdid(ctx);
            EXPECT_FALSE(exported.succeeded());
            EXPECT_TRUE(exported.data.empty()) << "bytes were handed out";
            EXPECT_EQ(seenBy(exported), cell.told);
            EXPECT_EQ(flash(area, stored.size()), stored);
            if (cell.cut) {
                expectCutInside(*cell.cut);
                replugAndRunAgain(exportEdid);
            }
        }
    }
}

}  // namespace
}  // namespace cv1::test
