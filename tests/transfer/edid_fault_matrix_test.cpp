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
#include "edid/edid_generation.h"
#include "edid_fault_phases.h"
#include "transfer/edid_export.h"
#include "transfer/edid_set.h"
#include "transfer/edid_study.h"
#include "transfer/transfer_texts.h"
#include "transfer_fixture.h"

namespace cv1::test {
namespace {

using Frames = FaultFrames;

// What a failed write ends by saying about the converter's EDID area. Each
// claim is checked against the flash itself: the write says nothing about
// the converter that is not so.
enum class Claim {
    None,           // a study or export: no claim about the area
    NothingSent,    // told: none of the EDID was sent, the old one is kept
    NotBegun,       // the area could not be read first, so nothing was sent
    Unchanged,      // read back: the old EDID
    HoldsPart,      // read back: some pages of the new EDID, the old one gone
    HoldsNone,      // read back: an erased area
    Unread,         // the read-back went unanswered: it may hold part of it
    NotInUseYet,    // written, but the reset that makes it take the EDID was lost
};

// A fault and what the operation must end with under it.
struct Cell {
    std::string name;
    std::string words;              // simulator words added to the model
    std::vector<std::string> told;  // the operator's messages, in order
    Claim claim = Claim::None;
    std::optional<Phase> cut = std::nullopt;  // an unplug inside this phase
};

class EdidFaultMatrix : public TransferFixture {
protected:
    // The unplug cells: one per phase, cut in the phase's middle.
    static std::vector<Cell> unplugCells(const std::vector<Phase>& phases, const std::vector<std::string>& told,
                                         Claim claim = Claim::None) {
        std::vector<Cell> cells;
        for (const Phase& phase : phases) {
            EXPECT_LT(phase.first, phase.end) << phase.name << " holds no transaction";
            cells.push_back(
                {"unplug in " + phase.name, "unplug-after=" + std::to_string(phase.cutInside()), told, claim, phase});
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

    // The write's last word against what the area now holds; `area` is what
    // the write was to leave there.
    static void expectClaimHolds(Claim claim, const DeviceResult& written, const Bytes& before, const Bytes& after,
                                 const Bytes& area) {
        const auto startsWith = [&](const char* text) { return written.text.rfind(text, 0) == 0; };
        switch (claim) {
            case Claim::NothingSent:
                EXPECT_TRUE(written.told);
                EXPECT_EQ(written.text, transfer::NotWrittenText);
                EXPECT_EQ(after, before);
                break;
            case Claim::NotBegun:
                EXPECT_EQ(written.text, transfer::WriteNotBegunText);
                EXPECT_EQ(after, before);
                break;
            case Claim::Unchanged:
                EXPECT_EQ(written.text, transfer::WriteFailedUnchangedText);
                EXPECT_EQ(after, before);
                break;
            case Claim::HoldsPart: {
                EXPECT_TRUE(startsWith(transfer::WriteFailedHoldsPartText)) << written.text;
                EXPECT_NE(after, before);
                EXPECT_NE(after, area);
                bool pageOfNew = false;
                for (std::size_t at = 0; at < area.size(); at += 16)
                    pageOfNew = pageOfNew || std::equal(area.begin() + at, area.begin() + at + 16, after.begin() + at);
                EXPECT_TRUE(pageOfNew) << "no page of the new EDID is there";
                break;
            }
            case Claim::HoldsNone:
                EXPECT_TRUE(startsWith(transfer::WriteFailedHoldsNoneText)) << written.text;
                EXPECT_EQ(after, Bytes(after.size(), 0xFF));
                break;
            case Claim::Unread: EXPECT_EQ(written.text, transfer::WriteFailedUnreadText); break;
            case Claim::NotInUseYet:
                EXPECT_EQ(written.text, transfer::ResetRefusedText);
                EXPECT_EQ(after, area);
                break;
            case Claim::None: ADD_FAILURE() << "a write cell without its claim"; break;
        }
    }

    // The flash as the converter reads it out: with its flipped bits.
    Bytes presented(std::uint32_t address, std::size_t count, const std::string& words) const {
        Bytes bytes = flash(address, count);
        for (const sim::FlippedBit& flipped : sim::parseSimOptions(words).flippedBits)
            if (flipped.address >= address && flipped.address < address + count)
                bytes[flipped.address - address] ^= static_cast<std::uint8_t>(1u << flipped.bit);
        return bytes;
    }

    void runWriteMatrix(const Bytes& data, const Work& write);

    // What the converter holds before each write, and the EDID the command writes.
    const Bytes old = sim::DefaultMonitorEdid(0);
    const Bytes image = [] {
        edid::EdidChoice choice;
        choice.listText = "2560x1440@60";
        const auto built = edid::BuildEdidImage(choice);
        return Bytes(built.bytes.begin(), built.bytes.end());
    }();
};

// One write command, `write` (Set or the editor's Write), sending `data`
// through every cell of both models, into a converter holding `old`.
void EdidFaultMatrix::runWriteMatrix(const Bytes& data, const Work& write) {
    const std::string err = transfer::EdidErrText, usbFail = transfer::UsbFailText;
    // With no bridge the window has nothing else to say why: the reason goes beside the text.
    const std::string errNoBridge = err + "\nNo bridge answers; check that the USB-I2C bridge is plugged in.";
    for (const std::string model : {"emulator", "split"}) {
        SCOPED_TRACE(model);
        const std::uint32_t area = model == "split" ? 0x3FC00 : 0x70000;
        // What the write is to leave in the area and reads back: the EDID given.
        const Bytes areaAfter = data;
        const Bytes before(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(areaAfter.size()));
        const auto startWith = [&](const std::string& words) {
            start(words.empty() ? model : model + "," + words);
            bridge->converter().flash().eraseBlock(area);
            bridge->converter().flash().program(area, old);
            forget();
        };
        startWith("");
        cells.StudyPrepPending = 1;
        {
            auto ctx = context();
            ASSERT_TRUE(write(ctx).succeeded()) << "the healthy run failed";
        }
        const Frames healthy = frames();
        // Unplugged once pages went out: nothing answers the read-back.
        std::vector<Cell> table =
            unplugCells(EdidWritePhases(model == "emulator", healthy, data.size() / 16), {err}, Claim::Unread);
        // The reset after a whole write is lost: the converter has not taken the EDID.
        table.push_back({"unplug before the reset", "unplug-after=" + std::to_string(healthy.size()), {},
                         Claim::NotInUseYet});
        const auto named = [&table](const std::string& name) -> Cell& {
            const auto found = std::find_if(table.begin(), table.end(), [&](const Cell& c) { return c.name == name; });
            if (found == table.end()) throw std::logic_error("no cell " + name);
            return *found;
        };
        // What the area holds could not be read, so the write is not begun.
        named("unplug in reading what it holds").claim = Claim::NotBegun;
        if (model == "emulator") {
            // The ready register reads nothing after the unplug; the firmware
            // takes a few reads to get ready, so the wait is cut before it
            // saw 0x01 and no page is sent.
            for (const char* phase : {"unplug in session", "unplug in ready wait"}) {
                named(phase).told = {usbFail, err};
                named(phase).claim = Claim::NothingSent;
            }
            table.push_back({"no bridge", "absent", {usbFail, errNoBridge}, Claim::NothingSent});
            table.push_back({"firmware never ready", "edid-never-ready", {usbFail, err}, Claim::NothingSent});
            // The firmware stores nothing of a write that broke off.
            table.push_back({"three status polls time out", "edid-timeout=2:5:6", {err}, Claim::Unchanged});
            // A lost page is left erased in what the firmware stores.
            table.push_back({"a page never answered", "edid-lost=3", {err}, Claim::HoldsPart});
            table.push_back({"a flipped bit in the stored EDID", "flip=0x70010:3", {err}, Claim::HoldsPart});
            // Read back for two seconds more than the closing waits, then given up.
            table.push_back({"the firmware never stores the EDID", "edid-store-ms=600000", {err}, Claim::Unchanged});
            // The firmware stores its EDID itself: the host orders no erase, so
            // a flash that stays busy holds nothing of the write up.
        } else {
            table.push_back({"no bridge", "absent", {errNoBridge}, Claim::NothingSent});
            // The erase outlasts its wait: the first pages are ignored, the
            // last ones programmed.
            table.push_back({"flash busy past the erase wait", "busy=600", {err}, Claim::HoldsPart});
            // Every page is ignored: an erased area.
            table.push_back({"flash busy for the whole write", "busy=5000", {err}, Claim::HoldsNone});
            table.push_back({"a flipped bit in the EDID area", "flip=0x3FC40:5", {err}, Claim::HoldsPart});
            // The firmware's command window plays no part in a "DP Split"
            // write, so never-ready, late and lost pages cannot touch it.
        }
        for (const Cell& cell : table) {
            SCOPED_TRACE(cell.name);
            startWith(cell.words);
            auto ctx = context();
            const DeviceResult written = write(ctx);
            EXPECT_FALSE(written.succeeded());
            EXPECT_EQ(messageTexts(), cell.told);
            EXPECT_EQ(progressValues().back(), 200) << "progress window left up";
            expectClaimHolds(cell.claim, written, before, presented(area, areaAfter.size(), model + "," + cell.words),
                             areaAfter);
            if (cell.cut) {
                expectCutInside(*cell.cut);
                replugAndRunAgain(write);
                EXPECT_EQ(flash(area, areaAfter.size()), areaAfter);
            }
        }
    }
}

TEST_F(EdidFaultMatrix, EdidSetFailsInEveryCellAndSaysWhatTheConverterHolds) {
    runWriteMatrix(image, [this](OperationContext& ctx) {
        return transfer::SetEdid(ctx, std::span<const std::uint8_t, 256>(image.data(), 256));
    });
}

TEST_F(EdidFaultMatrix, EditorWriteFailsInEveryCellAndSaysWhatTheConverterHolds) {
    // Eight pages: the editor sends what its text holds, here one block.
    const Bytes text = sim::DefaultMonitorEdid(1);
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
        const std::uint32_t area = model == "split" ? 0x3FC00 : 0x70000;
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
